#pragma once

#include "uploader/core/records/job_options.h"

#include <QWidget>
#include <functional>

class AppModel;
class Glass;
class QLabel;
class QLineEdit;
class RevealBox;
class StyledButton;
class SymbolView;
class Transition;

// The bar where web links are pasted or typed, with an optional Referer row and a one-line hint; it
// offers links found on the clipboard each time it comes on screen.
class LinkBar : public QWidget
{
    Q_OBJECT

public:
    // Longest clipboard text that is looked at, in user-perceived characters.
    static constexpr int kClipboardLimit = 3999;

    using OptionsSource = std::function<JobOptions()>;
    LinkBar(AppModel *model, OptionsSource options, QWidget *parent = nullptr);

    // Adds the links of the field as one batch.
    void addLinks();
    // Fills an empty field with the links on the clipboard.
    void suggestFromClipboard();
    void refresh();

    QLineEdit *linkField() const { return m_link; }
    bool refererShown() const;
    QString hint() const;
    // 0 … 1: how far the bar has lit up for the focus of its field (ease-out over 0.2 s).
    double focusAmount() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHint(const QString &text, bool animate = false);
    void setFocused(bool focused);
    void showFocus();

    AppModel *m_model;
    OptionsSource m_options;
    Glass *m_glass;
    SymbolView *m_symbol;
    QLineEdit *m_link;
    QLineEdit *m_referer;
    RevealBox *m_refererRow = nullptr;
    QLabel *m_hint;
    RevealBox *m_hintRow = nullptr;
    StyledButton *m_toggle;
    StyledButton *m_download;
    Transition *m_focusFade;
    double m_focusFrom = 0;
    bool m_focused = false;
};
