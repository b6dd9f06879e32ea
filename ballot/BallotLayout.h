#pragma once
// Places a ballot's issues over columns and pages and makes its navigation
// bar. The ballot calls it whenever it is laid out (at the end of building
// and when a window is attached); until one is set the ballot keeps the
// placement its constructor gave it.

#include "ballot/ElementRect.h"

class CBallot;
class QPainter;

class CBallotLayout {
public:
    virtual ~CBallotLayout() = default;
    virtual void Layout(CBallot& ballot, QPainter& painter, const RECT& client) = 0;
};
