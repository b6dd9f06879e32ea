#pragma once
// A dialog built from a template given in dialog units: the dialog's size,
// font and controls (id, kind, text, position and size). Units convert to
// pixels through the dialog font's base units as the original platform does:
// the average width of the 52 Latin letters and the font's height, a
// horizontal unit being a quarter of the first and a vertical unit an eighth
// of the second. Controls keep their ids; GetDlgItem finds them.

#include <QRect>
#include <QSize>
#include <string>
#include <vector>

class QDialog;
class QWidget;

class CDialogTemplate {
public:
    enum class Kind {
        PushButton,
        DefPushButton,
        Text,          // static text, left aligned
        CenteredText,  // static text, centred
        Edit,
        GroupBox,
        CheckBox,
        ComboBox,
        ListBox,
    };

    struct Item {
        int id;
        Kind kind;
        std::string text;  // ANSI
        int x, y, cx, cy;  // dialog units
    };

    CDialogTemplate(int cx, int cy, std::string fontFace, int pointSize, std::vector<Item> items,
                    bool hasCaption = true, std::string caption = {});

    // The dialog font's base units in pixels (width, height).
    QSize BaseUnits() const;
    // A rectangle in dialog units as pixels.
    QRect MapDialogRect(const QRect& units) const;

    // Sets the dialog's font, window kind (a captionless popup with a modal
    // frame when the template has no caption) and fixed size, and creates
    // every control.
    void Build(QDialog* dialog) const;

    // Centres a top-level window on its screen.
    static void CenterOnScreen(QWidget* window);

private:
    int m_cx, m_cy;
    std::string m_fontFace;
    int m_pointSize;
    std::vector<Item> m_items;
    bool m_hasCaption;
    std::string m_caption;
};

// The control with this id in a dialog built from a template, or nullptr.
QWidget* GetDlgItem(QWidget* dialog, int id);
