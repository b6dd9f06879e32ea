/*
 * Creates an off-screen top-level window and fills it with one measuring control, whose kind
 * depends on IsCheckInStation.
 */
#include "ballot/RtfFormatFrame.h"

#include <QResizeEvent>

#include "ballot/OleRtfFormatCtrl.h"
#include "ballot/RtfFormatCtrl.h"
#include "election/util/ProgramVariant.h"

CRtfFormatFrame::CRtfFormatFrame() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Text Test"));
    setAttribute(Qt::WA_DontShowOnScreen);
    setGeometry(0, 0, 612, 1440);
    // The check-in station measures in its rich-edit 2.0 control.
    m_ctrl = IsCheckInStation() ? new COleRtfFormatCtrl(this) : new CRtfFormatCtrl(this);
    m_ctrl->setObjectName(QString::number(kCtrlId));
    m_ctrl->setGeometry(0, 0, width(), height());
}

void CRtfFormatFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Nothing else lays out the child, so without this it would keep its first size.
    m_ctrl->setGeometry(0, 0, event->size().width(), event->size().height());
}
