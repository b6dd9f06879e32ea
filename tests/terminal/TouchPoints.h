#pragma once
// Where a test touches a drawn element: the middle of its rectangle, or of
// the key with a caption on a key grid.

#include <QPoint>
#include <gtest/gtest.h>
#include <string>

#include "ballot/ElementRect.h"
#include "ballot/keys/KeyGrid.h"

namespace terminaltest {

inline QPoint CentreOf(const RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline QPoint KeyCentre(CKeyGrid& grid, const std::string& caption) {
    for (const auto& key : grid.Keys()) {
        if (key->text == caption)
            return key->rect.ToQRect().center();
    }
    ADD_FAILURE() << "no key " << caption;
    return {};
}

}  // namespace terminaltest
