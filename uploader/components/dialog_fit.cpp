#include "uploader/components/dialog_fit.h"

#include "uploader/components/chinese_file_model.h"

#include <QFileDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kLineChars = 28;
// A line may end short of its share where punctuation may not begin the next one.
constexpr double kSlackChars = 1.5;
constexpr QSize kFileDialog(900, 560);
constexpr int kSideBar = 190;
// The room a cell of the dialog's detail list takes besides its text.
constexpr int kCellPadding = 24;
constexpr double kScreenShare = 0.9;

}  // namespace

void DialogFit::message(QMessageBox &box)
{
    auto *note = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!note || note->text().isEmpty())
        return;
    const QFontMetricsF fm(note->font());
    const double em = fm.horizontalAdvance(QChar(0x4E2D));
    const double text = fm.horizontalAdvance(note->text());
    const int lines = std::max(1, int(std::ceil(text / (kLineChars * em))));
    const double width = std::min(text, text / lines + kSlackChars * em);
    note->setMinimumWidth(int(std::ceil(width)));
}

void DialogFit::fileDialog(QFileDialog &dialog)
{
    QSize size = kFileDialog;
    const QScreen *screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize room = screen->availableGeometry().size() * kScreenShare;
        size = size.boundedTo(room);
    }
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    if (auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter")); splitter && splitter->count() == 2)
        splitter->setSizes({kSideBar, size.width() - kSideBar});
    // The date column as wide as its longest date; the names take what is left.
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        list && list->header()->count() > ChineseFileModel::kDateColumn) {
        const QString widest = ChineseFileModel::dateText(QDateTime(QDate(2026, 12, 28), QTime(23, 58)));
        list->header()->resizeSection(ChineseFileModel::kDateColumn,
                                      list->fontMetrics().horizontalAdvance(widest) + kCellPadding);
        list->header()->setSectionResizeMode(ChineseFileModel::kNameColumn, QHeaderView::Stretch);
    }
}
