/*
 * Turns a template in dialog units into a live dialog. Build first gives the dialog its font,
 * frame and size, then creates each control as a direct child and stamps it with its id, which
 * GetDlgItem later searches for. Sizes and positions go through MapDialogRect, which measures the
 * same font that Build sets.
 */
#include "platform/qt/DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVariant>

#include "platform/MulDiv.h"
#include "platform/qt/AnsiText.h"

namespace {

// Build writes the id under this dynamic property and GetDlgItem reads it back, so both must use
// the same key.
const char kControlId[] = "dialogControlId";

// The size is set in pixels, so the desktop's own resolution has no part in it: 9 points give 9 *
// 96 / 72 = 12 pixels.
QFont DialogFont(const std::string& face, int pointSize) {
    QFont font(QString::fromStdString(face));
    // Points at 96 pixels per inch, the screens' resolution.
    font.setPixelSize(MulDiv(pointSize, 96, 72));
    return font;
}

}  // namespace

CDialogTemplate::CDialogTemplate(int cx, int cy, std::string fontFace, int pointSize, std::vector<Item> items,
                                 bool hasCaption, std::string caption)
    : m_cx(cx), m_cy(cy), m_fontFace(std::move(fontFace)), m_pointSize(pointSize), m_items(std::move(items)),
      m_hasCaption(hasCaption), m_caption(std::move(caption)) {}

QSize CDialogTemplate::BaseUnits() const {
    QFontMetrics metrics(DialogFont(m_fontFace, m_pointSize));
    int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average over 52 letters, rounded to nearest in whole numbers: an advance of 338 gives
    // 338 / 26 = 13, then (13 + 1) / 2 = 7 for the true 6.5.
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

QRect CDialogTemplate::MapDialogRect(const QRect& units) const {
    QSize base = BaseUnits();
    int left = MulDiv(units.left(), base.width(), 4);
    int top = MulDiv(units.top(), base.height(), 8);
    // The far edges are converted rather than the width and height, so two items that touch in
    // dialog units also touch in pixels, whatever the rounding. QRect::right() would be one unit
    // short, hence left plus width.
    int right = MulDiv(units.left() + units.width(), base.width(), 4);
    int bottom = MulDiv(units.top() + units.height(), base.height(), 8);
    return QRect(left, top, right - left, bottom - top);
}

void CDialogTemplate::Build(QDialog* dialog) const {
    dialog->setFont(DialogFont(m_fontFace, m_pointSize));
    if (!m_hasCaption) {
        // Qt hides a visible window when its flags change, so Build belongs before the dialog is
        // shown.
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        // The modal frame of a captionless popup: dark on every side, so the
        // popup stands out from a window of the same colour behind it.
        dialog->setStyleSheet(QStringLiteral("QDialog { border: 2px solid palette(shadow); }"));
    } else {
        dialog->setWindowTitle(AnsiToQString(m_caption));
    }
    dialog->setFixedSize(MapDialogRect(QRect(0, 0, m_cx, m_cy)).size());

    for (const Item& item : m_items) {
        QString text = AnsiToQString(item.text);
        QWidget* control = nullptr;
        switch (item.kind) {
        case Kind::PushButton:
        case Kind::DefPushButton: {
            auto* button = new QPushButton(text, dialog);
            button->setDefault(item.kind == Kind::DefPushButton);
            control = button;
            break;
        }
        case Kind::Text:
        case Kind::CenteredText: {
            auto* label = new QLabel(text, dialog);
            label->setWordWrap(true);
            label->setAlignment(item.kind == Kind::CenteredText ? Qt::AlignHCenter | Qt::AlignTop
                                                                 : Qt::AlignLeft | Qt::AlignTop);
            control = label;
            break;
        }
        case Kind::Edit:
            control = new QLineEdit(text, dialog);
            break;
        case Kind::GroupBox:
            control = new QGroupBox(text, dialog);
            break;
        case Kind::CheckBox:
            control = new QCheckBox(text, dialog);
            break;
        // Combo and list boxes start empty: the item's text is not used for them.
        case Kind::ComboBox:
            control = new QComboBox(dialog);
            break;
        case Kind::ListBox:
            control = new QListWidget(dialog);
            break;
        }
        control->setProperty(kControlId, item.id);
        control->setGeometry(MapDialogRect(QRect(item.x, item.y, item.cx, item.cy)));
    }
}

void CDialogTemplate::CenterOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen)
        return;
    // The screen's geometry is in desktop coordinates, so this also works on a second screen. The
    // window must already have its final size.
    QRect area = screen->geometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

QWidget* GetDlgItem(QWidget* dialog, int id) {
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVariant value = child->property(kControlId);
        // A child without the property would read as 0 and match id 0, hence the validity test.
        // With duplicate ids the first child found wins.
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}
