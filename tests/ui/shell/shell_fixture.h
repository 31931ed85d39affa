#pragma once

#include "core/foundation/error_report.h"
#include "core/foundation/file_utils.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/app_instance_source.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "support/event_waits.h"
#include "support/temp_dir.h"
#include "ui/shell/navigator.h"
#include "ui/shell/root_widget.h"
#include "ui/shell/stand_in_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// Instances and applications handed to the start-up tasks.
class FakeInstanceSource : public AppInstanceSource {
public:
    QList<std::shared_ptr<AppInstance>> instances;
    QList<std::shared_ptr<ZandoroApplication>> applications;
    bool failInstances = false;
    bool failApplications = false;

    QCoro::Task<QList<std::shared_ptr<AppInstance>>> findExistingAppInstanceRecords() override
    {
        if (failInstances)
            throw std::runtime_error("instances cannot be read");
        co_return instances;
    }
    QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> allApplications() override
    {
        if (failApplications)
            throw std::runtime_error("applications cannot be read");
        co_return applications;
    }

    static std::shared_ptr<AppInstance> instance(const QString &code, const QString &applicationCode)
    {
        auto i = std::make_shared<AppInstance>();
        i->instanceCode = code;
        i->applicationCode = applicationCode;
        return i;
    }
    static std::shared_ptr<ZandoroApplication> application(const QString &code, qint64 installed)
    {
        auto a = std::make_shared<ZandoroApplication>();
        a->code = code;
        a->isInstalled = installed;
        return a;
    }
};

// Every shell test starts from fresh process-wide state, with the settings file and error logs in
// a temporary folder of its own.
class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
            m_prefs = std::make_shared<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
        SettingsState::instance().prefs = m_prefs;
        FileLocations locations;
        locations.road = FileLocations::Road::desktop;
        const QString logs = m_dir.subdir("logs");
        auto folder = [logs] { return std::optional<QString>(logs); };
        locations.downloads = folder;
        locations.temporary = folder;
        locations.documents = folder;
        locations.appSupport = folder;
        m_files = std::make_unique<FileUtils>(locations);
        ErrorReport::setFileUtils(m_files.get());
        session::setAppInstanceSource(&m_source);
        // As the composition does before any window is made.
        ApplicationFrame::installServices();
        registerStandInPages();
        // The first screen without instances; the real one is the admin floor's and reads the
        // database.
        PageRegistry::add(PageNames::applicationList, [](const PageRequest &) {
            auto *page = new QWidget;
            page->setObjectName(PageNames::applicationList);
            return page;
        });
    }
    void TearDown() override
    {
        session::setAppInstanceSource(nullptr);
        ErrorReport::setFileUtils(nullptr);
        GlobalStates::reset();
    }

    // Runs the event loop until the condition holds or two seconds pass.
    static bool waitFor(const std::function<bool()> &condition, int ms = 2000)
    {
        return runEventsUntil(condition, ms);
    }

    QString logDir() const { return m_dir.filePath("logs"); }
    QStringList logFiles() const { return QDir(logDir()).entryList({"zandoro_log_*"}, QDir::Files); }

    // Saves a picture of the widget under the build folder to look at.
    static void grab(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        w->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }

    TempDir m_dir;
    std::shared_ptr<QSettings> m_prefs;
    std::unique_ptr<FileUtils> m_files;
    FakeInstanceSource m_source;
};
