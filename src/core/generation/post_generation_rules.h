#pragma once

#include "core/generation/field_review.h"
#include "core/generation/metadata_statements.h"
#include "core/generation/post_program_paths.h"
#include "core/metadata/menu_path.h"

#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class RowPages;

// The rules run over an application's stored menu paths right after a generation run wrote them:
// fields bound to lists of values and fixed select lists, child paths below view objects that do
// not belong there detached, and POST withdrawn from listed paths. Every change is saved at once,
// one save after the other, on the caller's connection (inside its transaction when it holds one).
class PostGenerationRules {
public:
    // `pathPrefix`: only paths whose address begins with it (any ASCII letter case) are read;
    // absent reads all of the application's paths.
    PostGenerationRules(QString applicationCode, std::optional<QString> pathPrefix);

    struct Outcome {
        int paths = 0;            // paths the rules read
        int linkedFields = 0;     // fields bound to a list of values
        int selectFields = 0;     // fields given a fixed select list
        int detachedChildren = 0; // children moved out from under a view object
        int withdrawnPosts = 0;   // paths no longer posted
        int skippedFields = 0;    // fields the review could not look at (too short a name)
        int addedPaths = 0;       // post and program paths added by the local-schema passes
        int addedFields = 0;      // form fields stored under them
    };

    // The local-schema generator's own rules: with the local kind, the local tables' lists of
    // values and the icon select lists; a linked field takes its list's application code; and its
    // two optional passes at their places in the run (post paths after the select lists, program
    // paths last), on the same connection and so inside the run's transaction. The programs are
    // read from the business system before the transaction; absent leaves that pass off.
    struct LocalSchema {
        bool localKind = false;
        bool postPaths = false;
        std::optional<std::vector<PostProgramPaths::Program>> programs;
    };
    void setLocalSchema(LocalSchema localSchema) { m_localSchema = std::move(localSchema); }

    // Reads the paths and their fields and runs the rules in order. `progress` hears the step.
    Outcome completePostMenuPathActions(const std::function<void(const QString &step)> &progress = {});

    // The rules of completePostMenuPathActions over a working list, as steps to run in order, so
    // that a run in slices can give the event loop a turn between two of them: a rule that looks
    // at one path at a time takes kPathsPerStep paths per step (a path of the local schema may
    // save many linked fields), the select lists (whose icon lists are long to save) one path per
    // step. The steps refer to `paths`, `outcome`, this object and `progress`, which must outlive
    // them.
    using Step = std::function<void()>;
    static constexpr qsizetype kPathsPerStep = 4;
    [[nodiscard]] std::vector<Step> steps(const MenuPath::PathList &paths, Outcome &outcome,
                                          const std::function<void(const QString &step)> &progress = {}) const;

    // The application's paths (address prefix applied), each with its stored fields in reading
    // order, the same list on the path and on its definition.
    [[nodiscard]] MenuPath::PathList readWorkingList() const;

    // readWorkingList in pieces of a few milliseconds, for a run that gives the event loop a turn
    // between two of them: the paths, then the stored fields a page at a time, then the list put
    // together. Given the fields a run has just written (MetadataStatements::insertMenuPaths on
    // this connection, nothing written since) and their ids are known, each written copy becomes
    // in place, a few at a time, what reading its row back gives (MetadataStatements::storedForm):
    // the list takes them so, and only the fields stored before them are read from the database.
    // The same list in the end as readWorkingList. `rules` and `written` must outlive it.
    class Reading {
    public:
        explicit Reading(const PostGenerationRules &rules, const MetadataStatements::Written *written = nullptr);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

        // Does the next piece; false once the list is whole.
        bool next();
        // The list, once next() answered false.
        [[nodiscard]] MenuPath::PathList take();

    private:
        enum class Stage { paths, written, stored, together, done };
        [[nodiscard]] bool pieceIsOver() const;
        void readStored();
        void putTogether();

        const PostGenerationRules &m_rules;
        Stage m_stage = Stage::paths;
        std::chrono::steady_clock::time_point m_pieceStart;
        MenuPath::PathList m_paths;
        // The run's own fields, in id order, and how many are in their stored form yet.
        std::optional<MenuPath::FieldList> m_written;
        qint64 m_firstWrittenId = 0;
        qsizetype m_converted = 0;
        qint64 m_storedBefore = 0;
        std::unique_ptr<RowPages> m_pages;
        std::deque<Value> m_rows; // stored rows read, not made fields yet
        bool m_pagesDone = false;
        bool m_readWell = true;
        std::unordered_map<qint64, MenuPath::FieldList> m_fieldsOf;
    };

    // The rules one by one, on a working list.
    void updateMenuPathsFromLovList(const MenuPath::PathList &paths, Outcome &outcome) const;
    void updateMenuPathsFromSelectList(const MenuPath::PathList &paths, Outcome &outcome) const;
    void deleteChildForViewObjects(const MenuPath::PathList &paths, Outcome &outcome) const;
    void updatePathsDoesNotAllowPost(const MenuPath::PathList &paths, Outcome &outcome) const;

private:
    [[nodiscard]] bool localKind() const { return m_localSchema && m_localSchema->localKind; }

    QString m_applicationCode;
    std::optional<LocalSchema> m_localSchema;
    std::optional<QString> m_pathPrefix;
};
