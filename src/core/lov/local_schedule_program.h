#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class AppInstance;

// One queued preload of the select lists of an instance's back-end kind.
struct Request {
    QString type; // kind name: the instance's EntityType text after its last "."
    RequestStatus status = RequestStatus::scheduled;
    std::shared_ptr<AppInstance> appInstance;

    // The scheduled preload of an instance: type is its kind's name, or "null" without a kind.
    [[nodiscard]] static Request forInstance(std::shared_ptr<AppInstance> appInstance);
};

// The process-wide program that indexes the list_of_value table at start-up and preloads the
// select lists of an instance's kind whenever its dashboard opens, so that forms opened later find
// them cached. Used on the UI thread only.
class LocalScheduleProgram {
public:
    using Preloader = std::function<QCoro::Task<void>(std::shared_ptr<AppInstance>)>;

    // The single instance.
    static LocalScheduleProgram &instance();

    // Starts the start-up index without waiting: puts the icon-name list in the cache and reads
    // list_of_value into GlobalStates' lovFieldNames and lovList, once per process.
    void initPrograms();
    // The start-up index itself (initPrograms runs it detached).
    QCoro::Task<void> indexListOfValues();

    // Queues the request and runs every request still scheduled.
    void addRequest(Request request);
    // Starts the preload of every scheduled request without waiting; each runs at most once.
    void run();

    // The preload of one instance; completes when all of its list fetches have completed.
    QCoro::Task<void> getCommonLovsForEntities(std::shared_ptr<AppInstance> appInstance);
    QCoro::Task<void> getCommonLovs(std::shared_ptr<AppInstance> appInstance);

    // Every request in the order added; completed ones stay for the life of the process.
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    // Preloads that run() started and that have not ended yet (a test waits for them to end
    // rather than leave them running).
    [[nodiscard]] int runningPreloads() const { return *m_running; }

    // Tests: replaces what a scheduled request runs (the list preload by default).
    void setPreloader(Preloader preloader) { m_preloader = std::move(preloader); }
    // Tests: an empty queue and the default preloader.
    void reset();

private:
    LocalScheduleProgram() = default;

    QList<Request> m_requests;
    Preloader m_preloader;
    bool m_indexing = false;
    // Shared with the running preloads, which may end after a reset.
    std::shared_ptr<int> m_running = std::make_shared<int>(0);
};
