#pragma once

#include <QWidget>

#include <memory>

class AppInstance;
class BizTestCaseData;
class BizTestCubit;
class BizTestRequest;
class BizTestResponse;
class EntityDefinition;
class FormHeader;
class MenuPath;
class QBoxLayout;
class SwappedBody;
struct BizTestState;
struct PageRequest;

namespace BizTestUi {

// The top row of the test screen: request type, endpoint and resource (the case form's own texts)
// with "Test", which runs the case, and "Save". Named as the header record is; the namespace keeps
// the two apart.
class BizTestHeader : public QWidget {
    Q_OBJECT
public:
    BizTestHeader(std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent = nullptr);

    static inline const QString kSaveNotAvailable = QStringLiteral("You can only save test cases opened from test screen.");

private:
    std::shared_ptr<BizTestCaseData> m_data;
    BizTestCubit *m_cubit;
};

} // namespace BizTestUi

// The body of the test screen: progress while the case's rows load, then the top row, the request
// and response panels (side by side from 800 px, else one above the other) and the validation
// panel. Every error is shown once in a dialog and the form stays usable.
class BizTestTab : public QWidget {
    Q_OBJECT
public:
    BizTestTab(std::shared_ptr<FormHeader> formHeader, std::shared_ptr<AppInstance> appInstance,
               std::shared_ptr<EntityDefinition> entityDefinition, BizTestCubit *cubit, QWidget *parent = nullptr);

    [[nodiscard]] const std::shared_ptr<BizTestCaseData> &caseData() const { return m_data; }
    // The panels' widths for a screen width: 66 % and 31 % (less 24) from 800 px, else the width less 24.
    struct Widths {
        int request = 0;
        int response = 0;
        bool sideBySide = true;
    };
    [[nodiscard]] static Widths widthsFor(int screenWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState(const BizTestState &state);
    QWidget *form();
    void applyWidths();
    [[nodiscard]] int shownWidth() const;

    BizTestCubit *m_cubit;
    std::shared_ptr<BizTestCaseData> m_data;
    SwappedBody *m_body;
    QBoxLayout *m_panelRow = nullptr;
    BizTestRequest *m_request = nullptr;
    BizTestResponse *m_response = nullptr;
    bool m_formShown = false;
};

// The page on which one REST test case is edited and run ("Biz Test Config").
class BizTestScreen : public QWidget {
    Q_OBJECT
public:
    explicit BizTestScreen(const PageRequest &request, QWidget *parent = nullptr);

    [[nodiscard]] BizTestCubit *cubit() const { return m_cubit; }
    [[nodiscard]] BizTestTab *tab() const { return m_tab; }

    // Registers the page under its page name.
    static void install();

private:
    BizTestCubit *m_cubit;
    BizTestTab *m_tab;
};
