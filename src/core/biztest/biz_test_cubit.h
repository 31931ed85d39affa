#pragma once

#include "core/biztest/biz_test_case_data.h"
#include "core/document/form_tab_title.h"
#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AppInstance;
class FormHeader;
class RestService;

// The states of the test screen. Two states are equal when they are of the same kind, whatever
// their messages: an error while an error shows raises no second dialog.
struct BizTestState {
    enum class Kind { Initial, FetchingData, Loaded, Error };
    Kind kind = Kind::Initial;
    QString message; // Error: what went wrong

    friend bool operator==(const BizTestState &a, const BizTestState &b) { return a.kind == b.kind; }
};

// Runs the one test case of a test screen: loads its header and validation rows into the case
// document, sends its request (through its instance's connector, or to the typed address when it
// has none) and turns the answer into the texts and trees the panels show. Every failure ends in
// the Error state with its text; a run never leaves the screen waiting.
class BizTestCubit : public QObject {
    Q_OBJECT
public:
    struct Services {
        // Fills the child document of a tab with its rows (the open form's child-tab loader).
        std::function<QCoro::Task<std::shared_ptr<FormHeader>>(std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader>,
                                                               FormViewMode, FormTabTitle)>
            loadChildTab;
        // Reads the menu path behind the "EntityPath" choice before the screen needs it.
        std::function<QCoro::Task<void>()> preloadEntityPathMenu;
        // The connector of an instance.
        std::function<std::shared_ptr<RestService>(std::shared_ptr<AppInstance>)> connectorFor;
    };

    // Empty services fall back to the app's own.
    explicit BizTestCubit(Services services = {}, QObject *parent = nullptr);

    [[nodiscard]] const BizTestState &state() const { return m_state; }

    // Loads the case's child rows: Initial, then Loaded or Error.
    QCoro::Task<> getBizTestWidget(std::shared_ptr<BizTestCaseData> data);
    // One test run: FetchingData, then Loaded or Error.
    QCoro::Task<> completeRequest(std::shared_ptr<BizTestCaseData> data);

    // The instance an external request goes through when the case has none.
    [[nodiscard]] static std::shared_ptr<AppInstance> externalInstance();

    static inline const QString kLoadErrorPrefix = QStringLiteral("Error in search result : ");
    // A change whose address is not a plain address on the instance's own host (or, for the
    // external endpoint, not a plain http(s) address) is not sent.
    static inline const QString kNoPlainAddress =
        QStringLiteral("The change was not sent: its address is not a plain address on the instance's host");
    static inline const QString kInvalidPostData =
        QStringLiteral("Invalid post data.\nEnter data in correct format in the body tab");
    static inline const QString kHeaderTabKey = QStringLiteral("biz_test_case__biz_test_header");
    static inline const QString kValidationTabKey = QStringLiteral("biz_test_case__biz_test_validation");

Q_SIGNALS:
    void stateChanged(const BizTestState &state);

private:
    void emitState(BizTestState state);
    QCoro::Task<> addChildTabs(std::shared_ptr<BizTestCaseData> data);
    QCoro::Task<> run(std::shared_ptr<BizTestCaseData> data);
    // Reads the answer into the case data; throws when a successful answer's body is not JSON.
    static void processAnswer(BizTestCaseData &data, const std::optional<RestResponse> &answer,
                              std::optional<EntityType> kind);

    Services m_services;
    BizTestState m_state;
};
