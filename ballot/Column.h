#pragma once
// One column of the ballot page: a framed area the issues are placed over.

#include "ballot/BallotElement.h"

class CColumn : public CBallotElement {
public:
    CColumn(const RECT& r, CGridStyle* gridStyle) : CBallotElement(r, gridStyle) {}
    // Its frame, then its background over the whole content area.
    void Draw(QPainter& painter, const RECT& update);
};
