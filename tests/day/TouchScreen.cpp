/*
 * Finds where a control or a letter's key lies and delivers a touch there. A control or key that
 * cannot be touched is a fatal failure, which ends only the function that met it, so a caller has
 * to check for failure itself.
 */
#include "TouchScreen.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStyle>

#include "ballot/keys/KeyGrid.h"

namespace day {

void TouchControl(QWidget* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible() && control->isEnabled())
        << "\"" << control->property("text").toString().toStdString() << "\" cannot be touched";
    QPoint at = control->rect().center();
    // Only the indicator at the left edge is aimed at: 16 pixels wide, it is touched at x = 9.
    if (qobject_cast<QCheckBox*>(control))
        at = QPoint(control->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, control->height() / 2);
    testsupport::Touch(*control, at);
}

void TypeOnKeyGrid(QWidget& dialog, const CKeyGrid& grid, const std::string& text) {
    char previous = 0;
    for (char letter : text) {
        const CLabelElement* key = nullptr;
        for (const auto& candidate : grid.Keys()) {
            if (candidate->text == std::string(1, letter))
                key = candidate.get();
        }
        ASSERT_NE(key, nullptr) << "no key " << letter;
        // In "LEE" only the second E is Quick.
        testsupport::Touch(dialog, Centre(key->rect),
                           letter == previous ? testsupport::TouchPace::Quick : testsupport::TouchPace::Apart);
        previous = letter;
    }
}

}  // namespace day
