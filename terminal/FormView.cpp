/*
 * Turns a table of controls in dialog units into child widgets and keeps them centred as the view
 * changes size. A derived constructor calls CreateControls, and its OnInitialUpdate then calls
 * CenterControls, after which resizeEvent keeps the position up to date. m_offset remembers the
 * shift already applied, so a later move adds just the difference. Widgets are recognised by an id
 * stored on them as a dynamic property.
 */
#include "terminal/FormView.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include "platform/qt/AnsiText.h"

namespace {

// The property GetDlgItem finds a control's id by.
const char kControlId[] = "dialogControlId";
// The font of the terminal's forms.
const char kFormFace[] = "Arial";
constexpr int kFormPointSize = 14;

}  // namespace

// m_form reads controls before m_controls moves them away. This depends on m_form being declared
// before m_controls in the class, since members are initialized in declaration order.
CFormView::CFormView(int formId, int cx, int cy, std::vector<CDialogTemplate::Item> controls)
    : m_formId(formId), m_form(cx, cy, kFormFace, kFormPointSize, controls, false), m_controls(std::move(controls)), m_cx(cx), m_cy(cy) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    QFont font(QString::fromLatin1(kFormFace));
    // Points to pixels at 96 dpi in integer arithmetic: 14 * 96 / 72 gives 18.
    font.setPixelSize(kFormPointSize * 96 / 72);
    setFont(font);
}

void CFormView::OnInitialUpdate() {}

QSize CFormView::DesignSize() const {
    return m_form.MapDialogRect(QRect(0, 0, m_cx, m_cy)).size();
}

void CFormView::CreateControls() {
    for (const CDialogTemplate::Item& item : m_controls) {
        QString text = AnsiToQString(item.text);
        QWidget* control = nullptr;
        switch (item.kind) {
        case CDialogTemplate::Kind::PushButton:
        case CDialogTemplate::Kind::DefPushButton:
            control = new QPushButton(text, this);
            break;
        case CDialogTemplate::Kind::GroupBox:
            control = new QGroupBox(text, this);
            break;
        case CDialogTemplate::Kind::Text:
        case CDialogTemplate::Kind::CenteredText:
        // A kind without its own case also becomes a left-aligned label, so control is not null
        // after the switch.
        default: {
            auto* label = new QLabel(text, this);
            label->setWordWrap(true);
            label->setAlignment(item.kind == CDialogTemplate::Kind::CenteredText ? Qt::AlignHCenter | Qt::AlignTop
                                                                                  : Qt::AlignLeft | Qt::AlignTop);
            control = label;
            break;
        }
        }
        control->setProperty(kControlId, item.id);
        control->setGeometry(m_form.MapDialogRect(QRect(item.x, item.y, item.cx, item.cy)));
        control->show();
    }
}

// Starts from offset (0, 0), so the controls must still be at their design places: call it once,
// after CreateControls.
void CFormView::CenterControls(const std::vector<int>& cornerIds) {
    m_cornerIds = cornerIds;
    m_centred = true;
    MoveControls(QPoint(0, 0), CentringOffset());
}

// Negative when the view is smaller than the form, which moves the controls up and to the left.
QPoint CFormView::CentringOffset() const {
    const QSize design = DesignSize();
    return QPoint((width() - design.width()) / 2, (height() - design.height()) / 2);
}

void CFormView::MoveControls(const QPoint& from, const QPoint& to) {
    m_offset = to;
    // With a design width of 400, a view growing from 1000 to 1200 changes the offset from 300 to
    // 400, so the controls move by 100. Working from whole offsets keeps rounding from adding up
    // over many resizes.
    const QPoint shift = to - from;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVariant id = child->property(kControlId);
        // Children that CreateControls did not make carry no id and stay where they are.
        if (!id.isValid())
            continue;
        bool corner = false;
        for (int cornerId : m_cornerIds)
            corner = corner || id.toInt() == cornerId;
        if (!corner)
            child->move(child->pos() + shift);
    }
}

void CFormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A screen centred once stays centred when the frame changes size.
    if (m_centred)
        MoveControls(m_offset, CentringOffset());
}

QWidget* CFormView::Control(int id) const {
    return GetDlgItem(const_cast<CFormView*>(this), id);
}

void CFormView::SetControlText(int id, const std::string& ansiText) {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(AnsiToQString(ansiText));
    else if (auto* button = qobject_cast<QPushButton*>(control))
        button->setText(AnsiToQString(ansiText));
}

// An unknown id and a group box both give an empty string, the same as a blank label.
std::string CFormView::ControlText(int id) const {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return WidgetTextToAnsi(label->text());
    if (auto* button = qobject_cast<QPushButton*>(control))
        return WidgetTextToAnsi(button->text());
    return {};
}
