#pragma once

#include "core/form/form_header_event.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class FormHeader;

// What the entity form screen does to a document before it hands it to the form controller for a
// save. Pure functions over the document, so every rule is tested without a screen.
namespace FormScreenSave {

// Fills fields whose default is N{{other}} with the N-th piece (from 1) of the other field's
// value, split at its first separator ("|", ".", "-", "_", "&"): from the header's value when it
// has the other field, else in every line of "items" that has it. A missing separator, a count out
// of range or no count leaves the field alone. Outside create mode the derived values are also
// put into the changed values (header fields by name, line fields under the document's path and
// the line's index), so the save sends them.
void deriveFieldValues(FormHeader &document);

// The names of the required fields that have no value, over the header, its lines and its child
// forms with their lines (one level each), in that order; a name appears once per place it is
// missing. A field passes when it is not posted, when its text controller holds a value or when
// the data holds one ("", "{}" and "null" count as none).
[[nodiscard]] QStringList missingMandatoryFields(const FormHeader &document);
// The question of the confirmation that lists them.
[[nodiscard]] QString missingFieldsQuestion(const QStringList &missingFields);

// Where a save goes. Documents without an entity definition, and of kinds without a save road
// unless the screen takes the REST road for every kind, are not saved here.
using SaveRoad = ::SaveRoad;
[[nodiscard]] SaveRoad chooseSaveRoad(const FormHeader &document, bool isCloud, bool isNewForm);

// Readies the document for its road and answers the event to add, which carries the road: every road stamps
// updateRequestedAt (a repeated local save is then a new event); a new local-table record sends
// all of its values as changed values. Absent for notSaved.
[[nodiscard]] std::optional<UpdateFormHeaderEvent> prepareSave(FormHeader &document, SaveRoad road,
                                                               const QDateTime &now);

// The message and log line of a document that cannot be saved here.
[[nodiscard]] QString notSavedMessage();

} // namespace FormScreenSave
