#pragma once

class QFileDialog;
class QMessageBox;

// Sizes for the standard dialogs, whose own sizing is made for Latin text and small lists: a message box
// wraps its note where a text without spaces may break, which is anywhere in Chinese, so it comes out a
// narrow column; a file dialog opens too small for its date column and its side bar.
namespace DialogFit {

// Gives the note lines of a readable length (lines of even length, none longer than about 28 characters).
// Call before the box is shown; later changes of the note keep the width.
void message(QMessageBox &box);
// Opens the dialog at a size that shows the names, sizes, kinds and dates and the whole side bar, within
// the screen.
void fileDialog(QFileDialog &dialog);

}  // namespace DialogFit
