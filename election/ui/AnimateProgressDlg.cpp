/*
 * Draws a looping transfer animation and places it in a progress dialog. A timer in the widget
 * advances a frame counter and asks for a repaint, and the painting works out the positions from
 * that counter alone. The dialog creates the widget in its constructor and starts the timer when
 * it is shown.
 */
#include "election/ui/AnimateProgressDlg.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/DialogTemplate.h"

// Sheets travel from a folder on the left to a folder on the right: work in
// progress, drawn in the dialog's own colours so it reads on any theme.
class CTransferAnimation : public QWidget {
public:
    explicit CTransferAnimation(QWidget* parent) : QWidget(parent) {
        m_timer.setInterval(60);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Wraps from 23 back to 0, so at 60 ms a frame one loop takes 1.44 seconds.
            m_frame = (m_frame + 1) % kFrames;
            update();
        });
    }
    void Play() { m_timer.start(); }
    bool IsPlaying() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves a pixel on each side so that the outlines are not cut off at the widget's edge.
        const QRectF area = rect().adjusted(1, 1, -1, -1);
        const qreal h = area.height();
        const qreal folderWidth = h * 1.3;
        const QColor ink = palette().color(QPalette::WindowText);
        const QColor sheet = palette().color(QPalette::Base);
        const QColor accent = palette().color(QPalette::Highlight);
        auto drawFolder = [&](qreal x) {
            QRectF body(x, area.top() + h * 0.25, folderWidth, h * 0.75);
            QRectF tab(x, area.top() + h * 0.12, folderWidth * 0.4, h * 0.2);
            painter.setPen(QPen(ink, 1.2));
            painter.setBrush(accent.lighter(150));
            painter.drawRect(tab);
            painter.drawRect(body);
        };
        drawFolder(area.left());
        drawFolder(area.right() - folderWidth);
        // Two sheets half a trip apart, rising over the middle of the way.
        const qreal start = area.left() + folderWidth * 0.3;
        // A sheet is 0.4 folder widths wide, so starting 0.3 in and ending 0.7 before the right
        // edge centres it on the folder at both ends of the trip.
        const qreal end = area.right() - folderWidth * 0.7;
        for (int offset : {0, kFrames / 2}) {
            // At frame 18 the first sheet is at 18/24 = 0.75 and the second at (18 + 12) % 24 = 6,
            // which is 0.25.
            const qreal t = static_cast<qreal>((m_frame + offset) % kFrames) / kFrames;
            const qreal x = start + (end - start) * t;
            // A parabola that is 0 at both ends and peaks at 0.3 h for t = 0.5, which lifts the
            // sheet exactly to the top of the area.
            const qreal lift = 4 * t * (1 - t) * h * 0.3;
            QRectF page(x, area.top() + h * 0.3 - lift, folderWidth * 0.4, h * 0.5);
            painter.setPen(QPen(ink, 1));
            painter.setBrush(sheet);
            painter.drawRect(page);
            painter.drawLine(QPointF(page.left() + 2, page.top() + page.height() * 0.35),
                             QPointF(page.right() - 2, page.top() + page.height() * 0.35));
            painter.drawLine(QPointF(page.left() + 2, page.top() + page.height() * 0.65),
                             QPointF(page.right() - 2, page.top() + page.height() * 0.65));
        }
    }

private:
    static constexpr int kFrames = 24;
    QTimer m_timer;
    int m_frame = 0;
};

namespace {

// Dialog 504.
CDialogTemplate AnimateTemplate() {
    using Kind = CDialogTemplate::Kind;
    return CDialogTemplate(163, 63, "Arial", 14,
                           {{CProgressThreadDlg::IDC_CAPTION, Kind::Text, "Transferring Results", 7, 4, 149, 10},
                            {CProgressThreadDlg::IDC_STATUS1, Kind::Text, "", 7, 33, 149, 9},
                            {CProgressThreadDlg::IDC_STATUS2, Kind::Text, "", 7, 43, 95, 9},
                            {CProgressThreadDlg::IDC_ABORT, Kind::PushButton, "Abort", 106, 45, 50, 14}});
}

}  // namespace

CAnimateProgressDlg::CAnimateProgressDlg(std::string caption, QWidget* parent)
    : CProgressThreadDlg(std::move(caption), 504, AnimateTemplate(), parent) {
    m_animation = new CTransferAnimation(this);
    // The rectangle fills the gap in the template between the caption, which ends at 14, and the
    // first status line at 33.
    AddControl(m_animation, IDC_ANIMATION, AnimateTemplate(), QRect(7, 15, 149, 16));
}

bool CAnimateProgressDlg::IsAnimating() const {
    return m_animation->IsPlaying();
}

void CAnimateProgressDlg::showEvent(QShowEvent* event) {
    m_animation->Play();
    CProgressThreadDlg::showEvent(event);
}
