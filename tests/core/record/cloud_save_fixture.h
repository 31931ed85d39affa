#pragma once

#include "cloud_save_documents.h"

#include "core/connectors/connector_fakes.h"
#include "core/document/save_payload_override.h"
#include "core/record/cloud_save_road.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/rest_type.h"
#include "core/net/entity_address.h"
#include "core/rules/oracle_scm_overrides.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"

#include "support/await_task.h"

// A cloud instance whose host is the fake server its requests really reach, with the connectors'
// fake session state, the process-wide state started afresh and the payload clean-ups the app
// installs.
class CloudSaveTest : public ConnectorTest {
protected:
    CloudSaveTest()
    {
        GlobalStates::reset();
        m_previousPayloadOverride = SavePayloadOverrides::get();
        OracleScmOverrides::install();
    }
    ~CloudSaveTest() override
    {
        SavePayloadOverrides::set(m_previousPayloadOverride);
        GlobalStates::reset();
    }

    std::shared_ptr<AppInstance> instanceOf(EntityType kind, const QString &updateType = {}) const
    {
        auto instance = std::make_shared<AppInstance>();
        instance->id = 21;
        instance->type = kind;
        instance->instanceName = QStringLiteral("Cloud 21");
        instance->instanceCode = QStringLiteral("CLOUD");
        instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
        instance->baseApi = QStringLiteral("11.13.18.05");
        instance->authorizationType = AuthorizationType::JWT;
        if (!updateType.isEmpty()) {
            instance->restType = std::make_shared<RestType>();
            instance->restType->updateType = updateType;
        }
        return instance;
    }

    std::shared_ptr<FormHeader> save(const std::shared_ptr<FormHeader> &doc, const std::shared_ptr<AppInstance> &instance)
    {
        return awaitTask(CloudSaveRoad::saveCloudEntityDetails(doc, instance));
    }

    // A record's whole address as the app writes it for an entity of this kind on the test instance.
    QString recordUrl(EntityType kind, const QString &entity, const QString &recordPath) const
    {
        const auto definition = cloudDefinition(kind, entity);
        return net::getFullEntityUrl(instanceOf(kind).get(), definition.get(), {.entityPath = recordPath}).value_or(QString());
    }

    // The requests that changed something (connectors may read first).
    std::vector<RecordedRequest> writes() const
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests()) {
            if (r.method != "GET" && r.method != "HEAD")
                out.push_back(r);
        }
        return out;
    }

    static QString lastSessionLog()
    {
        const Value &log = ScreenState::instance().sessionLog;
        return log.empty() ? QString() : value::toQString(log.back());
    }

private:
    SavePayloadOverride *m_previousPayloadOverride = nullptr;
};
