#pragma once
// A layout of a caller's own in place of the ballot's: when one is set, the
// ballot calls it whenever it is laid out (at the end of building and when a
// window is attached) instead of placing its issues itself. Tests use it to
// place issues by hand.

#include "ballot/ElementRect.h"

class CBallot;
class QPainter;

class CBallotLayout {
public:
    virtual ~CBallotLayout() = default;
    virtual void Layout(CBallot& ballot, QPainter& painter, const RECT& client) = 0;
};
