#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/message_box.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class MenuPath;

// The text a message tile shows, and what its menu needs.
struct [[gnu::abi_tag("cxx11")]] MessageTileText {
    std::optional<QString> text;          // absent: the computation failed
    Value records;                        // the fetched record list (null when nothing was fetched)
    std::shared_ptr<MenuPath> dataMenuPath; // the menu path the records came through ("View Data")
};

// Message tiles: a fixed text, or a formula over records fetched from a full address or from an
// entity of the tile's instance. Fetched lists are kept by address and by message for the run.
namespace MessageTiles {

inline const QString kNotDefined = QStringLiteral("Message box is not defined");
inline const QString kNoData = QStringLiteral("No data found");
inline const QString kNoNewMessage = QStringLiteral("No new message");
inline const QString kFailed = QStringLiteral("No default elements found for this screen.");
inline const QString kHideFailed = QStringLiteral("The message could not be hidden: ");

// At least 220 wide and 180 high.
[[nodiscard]] int tileWidth(const MessageBox &box);
[[nodiscard]] int tileHeight(const MessageBox &box);
[[nodiscard]] bool isMultiLine(const MessageBox &box);
// The text as shown: "No new message" for a text that is not set.
[[nodiscard]] QString shownText(const std::optional<QString> &text);

// Computes the tile's text. Never throws: a failure answers an absent text.
QCoro::Task<MessageTileText> computeText(MessageBox box, std::shared_ptr<AppInstance> instance);

// The menu path the records of an entity path come through: exact path (and code) first, then a
// path that contains it.
[[nodiscard]] std::shared_ptr<MenuPath> dataMenuPathFor(const MessageBox &box);

// The messages of a module-group tab, each once however many assignments join it, by descending
// sequence. Empty without a group type, an instance or its application code.
[[nodiscard]] std::vector<MessageBox> messagesForModule(const std::shared_ptr<AppInstance> &instance,
                                                        std::optional<ModuleGroupType> groupType);

// Takes the message off the dashboards (clears its dashboard and navigator flags) and saves it.
// Answers the failure text, or absent when it was saved.
[[nodiscard]] std::optional<QString> hideMessage(MessageBox &box);

// The form data "View Data" opens: the tile's records under "items".
[[nodiscard]] Value viewDataRows(const Value &records);

} // namespace MessageTiles
