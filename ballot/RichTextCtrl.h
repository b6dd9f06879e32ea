#pragma once
// The system's rich-edit control: a text edit that starts with the fixed
// default character format (Arial Narrow, 10 points, no effects) and paragraph
// format (32 tab stops a quarter inch apart), exchanges rich text with the
// clipboard as RTF, and keeps every key in a dialog. Embedded objects are never
// started, so the context menu offers only cut, copy and paste.

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextEdit>

class QMenu;
class QMimeData;

class CRichTextCtrl : public QTextEdit {
    Q_OBJECT

public:
    // The clipboard format rich text travels in.
    static constexpr const char* kRtfMimeType = "text/rtf";

    explicit CRichTextCtrl(QWidget* parent = nullptr);

    // 10 points (200 twips) of "Arial Narrow", not bold, italic, underlined or struck out.
    static QTextCharFormat DefaultCharFormat();
    // The default tab stops: 32 of them, every 360 twips from 360.
    static QList<QTextOption::Tab> DefaultTabStops();

    // Whether data offered by a paste or a drop may come in; every offer is accepted.
    virtual bool QueryAcceptData(const QMimeData* data) const;

    // The control's context menu: cut and copy (grayed without a selection)
    // and paste (grayed when nothing can be pasted).
    void FillContextMenu(QMenu& menu);

    // Puts the control's default formats back on its document (after its
    // contents were replaced).
    void ApplyDefaultFormats();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
