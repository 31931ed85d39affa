#pragma once

#include "core/connectors/connector_fakes.h"
#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/document/form_tab_title.h"
#include "core/form/form_header_repository.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/record_classes.h"
#include "core/net/row_address.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"

#include "support/await_task.h"
#include "support/temp_dir.h"

// A document opened on a search row as the app opens it (ResultRowActions::formForRow): its
// path is the row's record link and its own address the one RowAddress::recordAddressOf made
// from the row (the rule's, for a link the server wrote), held as made.
inline std::shared_ptr<FormHeader> documentOfRow(std::shared_ptr<EntityDefinition> definition, const Value &row,
                                                 const AppInstance &instance)
{
    const QString link = RowAddress::recordLink(definition.get(), row, &instance);
    auto document = FormHeader::withEntity(link.isEmpty() ? std::nullopt : std::optional(link), definition);
    if (const std::optional<net::RequestAddress> address = RowAddress::recordAddressOf(definition.get(), row, &instance))
        document->fullEntityPath = address->held();
    document->formData = std::make_shared<Value>(row);
    return document;
}

// Loads of records through the connectors against the fake server, on a database in a fresh
// temporary folder (the tab builders look up child menu paths), with the process-wide state
// started afresh.
class RecordLoadTest : public ConnectorTest {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        registerRecordClasses();
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_dir.path());
        db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            if (path == AppAssets::kInitialDatabase)
                return initial;
            return std::nullopt;
        });
    }
    void TearDown() override
    {
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    void exec(const char *sql) { DbConnection::instance().database().exec(sql); }

    // An instance whose host is the fake server its requests really reach.
    std::shared_ptr<AppInstance> instanceOf(EntityType kind, qint64 id = 31) const
    {
        auto instance = std::make_shared<AppInstance>();
        instance->id = id;
        instance->type = kind;
        instance->instanceName = QStringLiteral("Records %1").arg(id);
        instance->instanceCode = QStringLiteral("REC%1").arg(id);
        instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
        instance->baseApi = QStringLiteral("11.13.18.05");
        instance->authorizationType = AuthorizationType::basic;
        instance->userName = QStringLiteral("ann");
        instance->password = QStringLiteral("pw");
        return instance;
    }

    static std::shared_ptr<EntityDefinition> definitionOf(EntityType kind, const QString &path,
                                                          const QStringList &fields = {})
    {
        auto definition = std::make_shared<EntityDefinition>(path, QStringLiteral("scm"), kind);
        definition->entityPathCode = QStringLiteral("CODE_") + path;
        if (!fields.isEmpty()) {
            definition->formFields = std::make_shared<EntityDefinition::FieldList>();
            for (const QString &name : fields)
                definition->formFields->append(std::make_shared<MenuFormField>(name));
        }
        return definition;
    }

    // A document opened on an address, ready for its repository.
    static std::shared_ptr<FormHeader> documentAt(const std::optional<QString> &address,
                                                  std::shared_ptr<EntityDefinition> definition)
    {
        return FormHeader::withEntity(address, std::move(definition));
    }

    // The tabs a load built into its form's session.
    static QStringList tabTitles(const FormSession &session)
    {
        QStringList titles;
        for (const auto &tab : session.tabTitles())
            titles << tab->title;
        return titles;
    }

    static QString fieldText(const FormHeader &document, const QString &name)
    {
        for (const auto &field : *document.formFields) {
            if (field && field->name == name)
                return document.fieldTexts->text(*field);
        }
        return QStringLiteral("<no field>");
    }

    TempDir m_dir;
};
