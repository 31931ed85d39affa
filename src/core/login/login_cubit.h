#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class AppInstance;

// The login form's controller: loads the configured instances once per form.
class LoginCubit : public QObject {
    Q_OBJECT
public:
    enum class State { LoginInitial, LoginLoaded };
    Q_ENUM(State)

    explicit LoginCubit(QObject *parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }

    // Loads the instances (the loaded list when there is one) into the session state, yields once
    // to the event loop, then moves to LoginLoaded. A failed read emits nothing: the form keeps
    // waiting and the next call tries again. Calls while one runs wait for nothing and end at once.
    QCoro::Task<void> init();
    // The loaded list when present (also when empty), else the instances read afresh.
    static QCoro::Task<std::optional<QList<std::shared_ptr<AppInstance>>>> findExistingRecords();

Q_SIGNALS:
    void stateChanged(LoginCubit::State state);

private:
    State m_state = State::LoginInitial;
    bool m_loading = false;
};
