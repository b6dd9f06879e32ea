#pragma once
// The voter information dialog (template 133, "Voter Information"): the
// registration data of a challenged voter, and the 172-byte registration
// block the card library writes onto the voter's card.
//
// Registration block: eight fixed-width ANSI fields, each filled up with zero
// bytes when shorter and without a terminator when full:
//   last name 0/32, first name 32/32, middle initial 64/1, birth year 65/4,
//   street 69/64, city 133/32, state 165/2, zip 167/5   (offset/width)

#include <QDialog>
#include <array>
#include <string>

class QLineEdit;

struct RegistrationRecord {
    static constexpr int kFieldCount = 8;
    static constexpr int kOffsets[kFieldCount] = {0, 32, 64, 65, 69, 133, 165, 167};
    static constexpr int kWidths[kFieldCount] = {32, 32, 1, 4, 64, 32, 2, 5};
    static constexpr int kSize = 172;

    std::array<char, kSize> bytes{};

    // Field i (0-7) starts here; it is not terminated when full.
    const char* Field(int i) const { return bytes.data() + kOffsets[i]; }
    // Replaces field i by at most its width of text, zero-filled.
    void SetField(int i, const std::string& text);
    // Field i's text up to its first zero byte or its width.
    std::string FieldText(int i) const;
};

class CVoterInfoDlg : public QDialog {
public:
    enum {
        IDD = 133,
        IDC_LAST_NAME = 1016,
        IDC_FIRST_NAME = 1017,
        IDC_MIDDLE_INITIAL = 1018,
        IDC_STREET = 1019,
        IDC_BIRTH_YEAR = 1020,
        IDC_CITY = 1021,
        IDC_STATE = 1022,
        IDC_ZIP = 1023,
    };
    // The edits in registration-block order with their maximum characters
    // (the street takes 128; the block keeps its first 64).
    static constexpr int kEditIds[RegistrationRecord::kFieldCount] = {
        IDC_LAST_NAME, IDC_FIRST_NAME, IDC_MIDDLE_INITIAL, IDC_BIRTH_YEAR, IDC_STREET, IDC_CITY, IDC_STATE, IDC_ZIP};
    static constexpr int kMaxChars[RegistrationRecord::kFieldCount] = {32, 32, 1, 4, 128, 32, 2, 5};

    explicit CVoterInfoDlg(QWidget* parent = nullptr);

    // The eight texts (ANSI), in registration-block order; empty at first.
    std::array<std::string, RegistrationRecord::kFieldCount> m_fields;

    // Moves the texts between the members and the edits.
    void UpdateData(bool saveAndValidate);
    // Copies the texts into the block, each cut to its field's width.
    void CopyTo(RegistrationRecord& record) const;

    QLineEdit* Edit(int fieldIndex) const { return m_edits[fieldIndex]; }

    void accept() override;

private:
    std::array<QLineEdit*, RegistrationRecord::kFieldCount> m_edits{};
};
