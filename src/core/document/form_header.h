#pragma once

#include "core/document/form_field_texts.h"
#include "core/foundation/checked_address.h"
#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class EntityDefinition;
class FormEntityAction;
class FormHeader;
class FormHeaderBloc;
struct FormPendingEditsMemo;
class FormValidationCondition;
class MenuFormField;
class MenuPath;
class QObject;

// Child documents by the key of their tab, in the order they were put in. Putting a document
// under a key that is there replaces it in place.
class ChildForms {
public:
    using Entry = std::pair<QString, std::shared_ptr<FormHeader>>;

    void insert(const QString &key, std::shared_ptr<FormHeader> child);
    [[nodiscard]] std::shared_ptr<FormHeader> value(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const;
    bool remove(const QString &key);
    [[nodiscard]] QStringList keys() const;
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    [[nodiscard]] auto begin() const { return m_entries.begin(); }
    [[nodiscard]] auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};

// Makes a line document of a tab that makes its lines as they are looked at (LineHeaders, in
// core/form, implements it): the line at `index` from the tab's items as they are now.
class LineMaker {
public:
    virtual ~LineMaker() = default;
    [[nodiscard]] virtual std::shared_ptr<FormHeader> make(const FormHeader &tab, std::size_t index) const = 0;
    // Whether `field` is one of the field objects every line this maker makes stands on (never
    // written for one line alone: see FormHeader::ownField). A maker whose lines have fields of
    // their own shares none.
    [[nodiscard]] virtual bool sharesField(const MenuFormField *) const { return false; }
    // The field its lines share in place of the definition field `source` (null when it has none:
    // the line takes a copy of its own).
    [[nodiscard]] virtual std::shared_ptr<MenuFormField> sharedCopyOf(const MenuFormField *) const { return nullptr; }
};

// The values of a document that FormHeader::allParams takes and FormHeader::withCopy copies:
// every stored part of a FormHeader except the flags the screens and loaders set on the way. Here
// each member starts empty (null pointers, absent values); a FormHeader made by its constructors
// starts with the document defaults instead.
struct FormHeaderParams {
    using Lines = std::vector<std::shared_ptr<FormHeader>>;
    using Fields = std::vector<std::shared_ptr<MenuFormField>>; // entries may be null
    using EntityActions = std::vector<std::shared_ptr<FormEntityAction>>;
    using ValidationConditions = std::vector<std::shared_ptr<FormValidationCondition>>;
    // The header action dispatcher the entity form screen installs on the document it shows.
    using FormFunctions = std::function<QCoro::Task<void>(FormAction action, QObject *context, FormHeaderBloc *bloc)>;

    std::optional<QString> name;
    // The REST resource path or the local table's path; key of the per-path caches.
    std::optional<QString> entityPath;
    // The record's own address (a tab's: the collection it reads), as net's maker checked it: the
    // loaders put the address the rule made here, and the roads that read the record take it as it
    // is. Its text() is for display and cache keys; only net turns it back into a request address.
    std::optional<CheckedAddress> fullEntityPath;
    std::optional<QString> module;
    // Field name -> value. For a document with lines, the lines' maps are the list under "items";
    // a new document also carries its child links under "links".
    std::shared_ptr<Value> formData;
    // The record as the loader last decoded it.
    std::shared_ptr<Value> formHeaderData;
    std::optional<FormHeaderStatus> status;
    std::optional<QString> statusMessage;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<Value> changedData;
    // The change set of the whole document, merged for a single-form submission.
    std::shared_ptr<Value> changedDataForSingleForm;
    std::shared_ptr<ChildForms> childForms;
    // Line documents; position i belongs to element i of formData["items"]. A null entry of a tab
    // with a lineMaker is a line nobody has looked at yet: its item is all it holds (no typed text,
    // no changed values). Read a line through lineAt, which makes it then; a road that only looks
    // for edits or writes the items passes such entries over.
    std::shared_ptr<Lines> formLines;
    // Makes the entries of formLines left null (see above); shared with copies, as the lines are.
    std::shared_ptr<const LineMaker> lineMaker;
    // On a line document: the maker whose field objects its formFields (and its definition's) hold,
    // shared with every other line of the tab. Null: the document's fields are its own.
    std::shared_ptr<const LineMaker> fieldsSharedBy;
    // For a child or line document: a copy of the document it belongs to.
    std::shared_ptr<FormHeader> parentFormCopy;
    std::shared_ptr<EntityActions> formEntityActions;
    std::shared_ptr<Fields> formFields;
    std::optional<FormViewMode> formViewMode;
    std::optional<FormValidationType> formValidationType;
    std::shared_ptr<ValidationConditions> formValidationConditions;
    std::shared_ptr<MenuPath> menuPath;
    // True on a child document the loader made from the parent's own data.
    std::optional<bool> addedFromHeaderData;
    FormFunctions formFunctions;
    // What the fields of this document show, by field name. Never null in a FormHeader (allParams
    // makes new empty texts when none are given); shared with a copy, as the fields are.
    std::shared_ptr<FormFieldTexts> fieldTexts;
};

// One business document: a record of one entity with its field metadata, the values the user
// changed, its line documents and its child documents (each of them a FormHeader too).
//
// Ownership and sharing: a document is shared by reference (std::shared_ptr) between the form
// service, the controllers, the screens and the caches. Its maps and lists sit behind shared
// pointers because withCopy shares most of them with the source: a line added through a copy's
// formLines is a line of the source. A null pointer is an empty (absent) field. Equality follows
// from that: collections compare by identity, so two documents built separately from the same
// values are never equal, and a copy never equals its source (its formData is a new map).
class FormHeader : public FormHeaderParams {
public:
    // The named values of allParams. Whatever is not given stays empty.
    using AllParams = FormHeaderParams;

    // The document defaults: new empty change maps, child forms, lists and field texts, mode
    // update, validation none, no form data (noParams).
    FormHeader();
    // The app's own default document around that very map: name and path "app_default", module
    // "ADMIN".
    explicit FormHeader(std::shared_ptr<Value> formData);
    ~FormHeader();
    // Copies are made on purpose only (withCopy); a plain C++ copy would share formData too.
    FormHeader(const FormHeader &) = delete;
    FormHeader &operator=(const FormHeader &) = delete;

    [[nodiscard]] static std::shared_ptr<FormHeader> withEntity(std::optional<QString> entityPath,
                                                                std::shared_ptr<EntityDefinition> entityDefinition);
    [[nodiscard]] static std::shared_ptr<FormHeader> withData(std::shared_ptr<Value> formData,
                                                              std::shared_ptr<EntityDefinition> entityDefinition = {});
    // The path is the definition's; throws std::invalid_argument without a definition.
    [[nodiscard]] static std::shared_ptr<FormHeader>
    withEntityDefinition(std::shared_ptr<EntityDefinition> entityDefinition, std::shared_ptr<Value> formData);
    [[nodiscard]] static std::shared_ptr<FormHeader> noParams();
    [[nodiscard]] static std::shared_ptr<FormHeader> path(std::optional<QString> entityPath);
    // Exactly the given values; the document defaults are not applied (field texts excepted).
    [[nodiscard]] static std::shared_ptr<FormHeader> allParams(AllParams params);
    // A copy for another screen: formData and formHeaderData are new maps with the source's
    // entries (empty maps when the source has none); the change maps, child forms, lines, fields,
    // actions, conditions, definition, parent copy and field texts are the source's own; no menu path; the
    // display flags take their defaults.
    [[nodiscard]] static std::shared_ptr<FormHeader> withCopy(const FormHeader &source);
    // The same copy holding `formData` instead of a copy of the source's: a document made for one
    // line of a tab reads its own item, and the tab's items (every line's) are not copied for it,
    // which made the lines of n items cost n copies of all n.
    [[nodiscard]] static std::shared_ptr<FormHeader> withCopyHolding(const FormHeader &source,
                                                                     std::shared_ptr<Value> formData);

    // "create" or "FormViewMode.create" and so on, exactly; anything else is absent.
    [[nodiscard]] static std::optional<FormViewMode> getFormViewModeFromStr(const QString &text);

    // The map form, keys in a fixed order; "entityDefinition" and "menuPath" only when present.
    // formData and formHeaderData are written as they are now (a snapshot, not a live view).
    [[nodiscard]] Value toMap() const;
    // toMap with the definition in the form the JavaScript hooks read.
    [[nodiscard]] Value toMapForJs() const;
    // The line document at `index` of formLines, made now when it was left for later (it stays in
    // formLines from then on); null past the end, or for a null entry no maker makes.
    [[nodiscard]] std::shared_ptr<FormHeader> lineAt(std::size_t index) const;
    // Every line document, each made now that was left for later: for the roads that need every
    // line whole (a hierarchy, a print, a back end's save). Empty without lines.
    [[nodiscard]] const Lines &allLines() const;

    // The field to write this document's own metadata into (a read-only flag, a narrowed list, a
    // default), in place of `field`: the field itself, or on a line that shares it with the other
    // lines of its tab (fieldsSharedBy), a copy put in its place in formFields and in the
    // definition's fields first. A field's text and its changed and look-up marks are written into
    // fieldTexts, never into the field. Null stays null.
    std::shared_ptr<MenuFormField> ownField(const std::shared_ptr<MenuFormField> &field);

    // Switches the definition to single-form submission; no definition, no change.
    void enableSingleFormSubmission();
    // A new empty formData holding every element name of the definition with an empty value.
    void resetFormDataFromEntityElements();

    // The text of fullEntityPath, for display, cache keys and maps; absent without one.
    [[nodiscard]] std::optional<QString> fullEntityPathText() const;

    [[nodiscard]] std::size_t hashCode() const;
    // "Form Print disabled : _entityPath: <path>", then the child forms and the form data on lines
    // of their own. The flags are accepted for the callers' sake and change nothing.
    [[nodiscard]] QString toString(bool allData = false, bool onlyChangedData = false,
                                   bool onlyChildForms = false) const;
    friend bool operator==(const FormHeader &a, const FormHeader &b);

    std::optional<QString> parentPath; // nothing sets it
    std::optional<Value> links;     // nothing sets it
    std::optional<Value> primaryId; // nothing sets it
    // Set when a load filled formData afresh; cleared once the tab body is built from it.
    bool isDataReloaded = false;
    // False: a document on a local table keeps the values it was given instead of reading its row.
    bool loadFromLocalDb = true;
    // Anything but LIST puts a margin around the tab body.
    std::optional<SearchResultDisplayType> searchResultDisplayType = SearchResultDisplayType::LIST;
    std::optional<bool> isExpanded;
    // The temporary id ("qvNewElementId") of a line added on the screen.
    std::optional<QString> newElementId;
    // Stamped just before a save is asked for; carried by the update event.
    std::optional<QDateTime> updateRequestedAt;
    // A change of this document went out and its answer never came whole: the server may have
    // made it. Until the record is read again, its old tag and create mode are not to be trusted.
    bool lastChangeOutcomeUnknown = false;
    // On a line document LineHeaders made from its tab's items: how many writes its texts had
    // counted when it was made. While that count stands, no text of the line was written since.
    std::optional<quint64> textWritesWhenMade;
    // Edits of the record's values that write no text (a cell, a value a look-up brought, a
    // change kept by path): each counts one here, so the unsaved-edits question knows the
    // document was written to without reading its values.
    quint64 valueEditsNoted = 0;
    void noteValueEdited() { ++valueEditsNoted; }
    // What the unsaved-edits question last read of this document alone (FormPendingEdits owns
    // it; this document only keeps it, and a copy does not share it).
    mutable std::shared_ptr<FormPendingEditsMemo> pendingEditsMemo;

private:
    struct Bare {};
    explicit FormHeader(Bare);
};

// Document equality for possibly absent documents: two absent ones are equal, an absent one
// equals nothing else.
[[nodiscard]] bool sameDocument(const std::shared_ptr<FormHeader> &a, const std::shared_ptr<FormHeader> &b);
