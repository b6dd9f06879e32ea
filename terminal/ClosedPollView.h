#pragma once
// The closed terminal (view state 0), the first screen after start-up: the
// system total (the protected counter) in the top-left corner and "This
// Castwell is Closed" in the middle.

#include "terminal/FormView.h"

class CClosedPollView : public CFormView {
public:
    enum { IDD = 143, IDC_COUNTER_LABEL = 1023, IDC_PROTECTED_COUNT = 1028, IDC_CLOSED_TEXT = 1057 };

    explicit CClosedPollView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;

    std::string m_strClosedText;
    std::string m_strProtectedCount;
    std::string m_strError;
};
