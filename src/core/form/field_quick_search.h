#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

// The quick search of the app actions: finds entries for the words under "quickSearchValue"
// (text, required) of the query, optionally within the entity named by "quickSearchEntity".
// Fails when "quickSearchValue" is missing or not a text. The admin screens install it.
class QuickSearchService {
public:
    virtual ~QuickSearchService() = default;
    virtual QCoro::Task<std::vector<Value>> getSearchResult(QObject *context, Value query) = 0;
};

namespace QuickSearchServices {
// Not owned; null uninstalls. Answers the previous one.
QuickSearchService *set(QuickSearchService *service);
[[nodiscard]] QuickSearchService *get();
} // namespace QuickSearchServices

enum class DeferredSelectStatus { initial, loaded, error };

struct DeferredSelectState {
    DeferredSelectStatus status = DeferredSelectStatus::initial;
    std::vector<Value> results;
    QString error;
    friend bool operator==(const DeferredSelectState &, const DeferredSelectState &) = default;
};

// The quick search a deferred-select field starts while the user types. One search runs at a
// time: typing on while one runs keeps only the latest text, searched when the running one ends.
class DeferredSelectCubit : public QObject {
    Q_OBJECT
public:
    // context: the widget the searches are made for; service: null means the installed one.
    explicit DeferredSelectCubit(QObject *context, QuickSearchService *service = nullptr, QObject *parent = nullptr);

    [[nodiscard]] const DeferredSelectState &state() const { return m_state; }

    // Searches for the typed text (the query carries it under "quickSearchValue"). Completes when
    // this text's search, or the one that took its place, has emitted its state.
    QCoro::Task<> searchTyped(QString typed);
    // The query as given, passed unchanged to the service.
    QCoro::Task<> getSearchResult(Value query);

Q_SIGNALS:
    void stateChanged(const DeferredSelectState &state);

private:
    void setState(DeferredSelectState state);

    QPointer<QObject> m_context;
    QuickSearchService *m_service;
    DeferredSelectState m_state;
    bool m_running = false;
    std::optional<QString> m_pending;
};
