#pragma once

#include <QWidget>

#include <memory>

class BizTestCaseData;
class BizTestCubit;
class InstanceListWidget;
class SwappedBody;
struct BizTestState;

// The three panels of the test screen, working on the screen's one case data and following its
// controller: while a run is under way their views say "Fetching rest api data". None of them
// sends anything; only the top row's "Test" does.

// The instance and resource ("Basic"), the request headers kept with the case ("Headers", not
// sent) and the JSON body of PATCH, POST and PUT ("Body").
class BizTestRequest : public QWidget {
    Q_OBJECT
public:
    BizTestRequest(double width, std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent = nullptr);
    void setPanelWidth(int width);

private:
    QWidget *basicTab();
    QWidget *bodyTab();
    void refreshHeaders(const BizTestState &state);
    void setInstanceValue(std::optional<qint64> id);
    void keepEditedHeaderRows();

    std::shared_ptr<BizTestCaseData> m_data;
    BizTestCubit *m_cubit;
    SwappedBody *m_headers;
    InstanceListWidget *m_instances = nullptr;
    QWidget *m_panel = nullptr;
};

// The answer as text, as a tree ("List") and as a table.
class BizTestResponse : public QWidget {
    Q_OBJECT
public:
    BizTestResponse(double width, std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent = nullptr);
    void setPanelWidth(int width);

private:
    void refresh(const BizTestState &state);

    std::shared_ptr<BizTestCaseData> m_data;
    SwappedBody *m_text;
    SwappedBody *m_list;
    SwappedBody *m_table;
    QWidget *m_panel = nullptr;
};

// The case's checks held against the answer ("Result") and the answer's status ("Log").
class BizTestValidationScreen : public QWidget {
    Q_OBJECT
public:
    BizTestValidationScreen(std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent = nullptr);

private:
    void refresh(const BizTestState &state);

    std::shared_ptr<BizTestCaseData> m_data;
    SwappedBody *m_result;
    SwappedBody *m_log;
};
