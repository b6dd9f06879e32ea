/*
 * Passes state and drawing on to a line's separator, text and by-line, skipping whichever of them
 * the line does not have.
 */
#include "ballot/ConsiderationBlock.h"

void CConsiderationBlock::SetState(int state) {
    if (text) text->SetState(state);
    if (byLine) byLine->SetState(state);
    if (separator) separator->SetState(state);
}

void CConsiderationBlock::Draw(QPainter& painter, const RECT& update) {
    if (separator) separator->DrawTopSideOnly(painter, update);
    if (text) text->Draw(painter, update);
    if (byLine) byLine->Draw(painter, update);
}
