/*
 * Sets up a text edit with fixed default formats and carries rich text through the clipboard as
 * RTF. A paste reads the RTF into a separate document and inserts that at the cursor; a copy goes
 * the other way, from the selection through a separate document to the RTF writer. The event
 * handlers claim key presses so that they go no further than the control.
 */
#include "ballot/RichTextCtrl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "platform/qt/RtfPicture.h"
#include "platform/qt/RtfReader.h"
#include "platform/qt/RtfWriter.h"

namespace {
// 1440 twips to the inch at 96 pixels to the inch.
constexpr qreal kTwipsPerPixel = 15.0;
}

CRichTextCtrl::CRichTextCtrl(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    setTabChangesFocus(false);
    CRtfPictureHandler::Install(*document());
    ApplyDefaultFormats();
}

QTextCharFormat CRichTextCtrl::DefaultCharFormat() {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("Arial Narrow")});
    format.setFontPointSize(10);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

QList<QTextOption::Tab> CRichTextCtrl::DefaultTabStops() {
    QList<QTextOption::Tab> tabs;
    for (int i = 1; i <= 32; ++i)
        tabs.append(QTextOption::Tab(i * 360 / kTwipsPerPixel, QTextOption::LeftTab));
    return tabs;
}

void CRichTextCtrl::ApplyDefaultFormats() {
    QTextDocument* doc = document();
    QFont font(QStringLiteral("Arial Narrow"));
    font.setPointSize(10);
    doc->setDefaultFont(font);
    QTextOption option = doc->defaultTextOption();
    option.setTabs(DefaultTabStops());
    doc->setDefaultTextOption(option);
    // The document's default font covers text without a format of its own; this one applies to
    // what is typed next.
    setCurrentCharFormat(DefaultCharFormat());
}

bool CRichTextCtrl::QueryAcceptData(const QMimeData*) const {
    return true;
}

bool CRichTextCtrl::canInsertFromMimeData(const QMimeData* source) const {
    if (!QueryAcceptData(source))
        return false;
    return source->hasFormat(kRtfMimeType) || QTextEdit::canInsertFromMimeData(source);
}

void CRichTextCtrl::insertFromMimeData(const QMimeData* source) {
    if (!QueryAcceptData(source))
        return;
    // RTF wins over other forms the source offers.
    if (!source->hasFormat(kRtfMimeType)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QByteArray rtf = source->data(kRtfMimeType);
    // A document of its own keeps the reader from replacing the control's contents.
    QTextDocument pasted;
    RtfReadOptions options;
    options.defaultFace = QStringLiteral("Arial Narrow");
    CRtfReader(options).Read(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())), pasted);
    textCursor().insertFragment(QTextDocumentFragment(&pasted));
    ensureCursorVisible();
}

QMimeData* CRichTextCtrl::createMimeDataFromSelection() const {
    const QTextDocumentFragment fragment = textCursor().selection();
    // Ownership passes to the caller.
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    QTextDocument selection;
    QTextCursor(&selection).insertFragment(fragment);
    const std::string rtf = CRtfWriter::Write(selection);
    data->setData(kRtfMimeType, QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
    return data;
}

void CRichTextCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

void CRichTextCtrl::FillContextMenu(QMenu& menu) {
    const bool hasSelection = textCursor().hasSelection();
    QAction* cut = menu.addAction(tr("Cu&t"), this, &QTextEdit::cut);
    cut->setEnabled(hasSelection && !isReadOnly());
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &QTextEdit::copy);
    copyAction->setEnabled(hasSelection);
    QAction* pasteAction = menu.addAction(tr("&Paste"), this, &QTextEdit::paste);
    pasteAction->setEnabled(canPaste());
}

// Keys a dialog would take for itself (Tab, Return, Escape) stay with the control.
bool CRichTextCtrl::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void CRichTextCtrl::keyPressEvent(QKeyEvent* event) {
    QTextEdit::keyPressEvent(event);
    // The base class can ignore keys it has no use for, which would pass them to the parent, so
    // accept has to come after it.
    event->accept();
}
