/*
 * Replays a recorded picture so that its frame exactly fills a target rectangle.
 */
#include "ballot/Metafile.h"

#include <QPainter>

void CMetafile::Play(QPainter& painter, const QRect& target) const {
    if (m_frame.width() <= 0 || m_frame.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    // The frame back in pixels of the recording display.
    const qreal sourceWidth = m_frame.width() * static_cast<qreal>(m_metrics.horzRes) / (m_metrics.horzSize * 100.0);
    // A frame 2400 high from a 240 mm, 960-pixel display gives 96 pixels.
    const qreal sourceHeight = m_frame.height() * static_cast<qreal>(m_metrics.vertRes) / (m_metrics.vertSize * 100.0);
    painter.save();
    painter.translate(target.topLeft());
    // Scaling follows the translation, so the target's position is not itself scaled.
    painter.scale(target.width() / sourceWidth, target.height() / sourceHeight);
    painter.drawPicture(0, 0, m_picture);
    painter.restore();
}
