#pragma once

#include "core/record/record_load_kind.h"
#include "core/foundation/value.h"

#include <QString>

#include <memory>

class EntityDefinition;
class FormHeader;
class FormSession;
class MenuFormField;
class MenuPath;

// Loads a document of the app's own tables (entity kind local) from the local database: reads
// its record (or keeps the values it was given), applies the event that opened the form, and
// builds the form's tabs: "Basics" for the record itself, one per tab content the record holds
// (entity definition, navigation list, saved-query list, chart list, chart data, report
// selection) and, for a menu path with child menu paths, one per child.
//
// Synchronous: the local database answers at once. The tabs go into the session of the form being
// built; the "content_type" list of values is process-wide (CacheState) and rewritten by every load.
class LocalTableLoader {
public:
    LocalTableLoader() = delete;

    // The reason a read of a record fails whose row is no longer in its table.
    static inline const QString kRecordGone =
        QStringLiteral("This record no longer exists: it may have been deleted. Search again to see the records there are.");

    // Answers the same document: values, mode, status (loaded, or loadingFailed when a step
    // failed), name and child forms set. A read of a record whose row is gone (deleted since the
    // row was shown) throws RecordLoadError (kRecordGone): it is never shown as a blank form,
    // whose save would make a new record. Create, copy and copy-to-new put it in create mode; a
    // copy sets -1 on its own key (the fields flagged primary key and the entry "id"; emptied when
    // the definition has no fields), empties the fields flagged not-copied and keeps every other
    // value, references to other rows ("mdm_category_id") and empty values included; a copy to
    // new empties every value.
    static std::shared_ptr<FormHeader> fetchLocalEntityDetails(FormSession &session,
                                                               const std::shared_ptr<FormHeader> &document,
                                                               RecordLoadKind loadKind);
    // The child document of one tab-content value, stored in the document's childForms under
    // the tab's short title.
    static void setChildDataForLocalEntity(const std::shared_ptr<FormHeader> &document, const Value &values,
                                           const QString &key, const QString &shortTitle);
    // The "controlField" entry of a field row: the field's own control field, and for
    // OrganizationId and OrganizationCode the default one when the definition has one of the
    // dependent fields.
    static void setControlField(const MenuFormField &field, Value &row, const EntityDefinition &definition);
    // The menu path a chart definition draws from, by its path_url and module_api; an empty one
    // (with the menu-path columns, or "unKnownElement", as its element names) when none is found.
    [[nodiscard]] static std::shared_ptr<MenuPath> getLovValuesForChartDefinition(const Value &values);
    // One tab per child menu path of the document's menu path, each with an empty child document
    // of the child's entity under its path code; nothing for a definition without path code.
    static void setCloudFormTabTitlesForLocal(FormSession &session, const std::shared_ptr<FormHeader> &document);

    // Whether a record value holds a tab content, which gets a tab of its own.
    [[nodiscard]] static bool isTabContent(const std::string &key, const Value &value);
};
