#include "platform/qt/FontSubstitutions.h"

#include <QFont>

void InstallFontSubstitutions() {
    struct Substitution {
        const char* face;
        const char* liberation;
    };
    static const Substitution kSubstitutions[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Substitution& s : kSubstitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.face), QString::fromLatin1(s.liberation));
}
