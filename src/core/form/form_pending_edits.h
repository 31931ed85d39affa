#pragma once

#include "core/foundation/value.h"

#include <QtGlobal>

#include <cstddef>

class FormHeader;

// What a save of a document would still have to take: for the document and every line and child
// form below it, the changed values that are not an address-keyed send, and the texts of fields
// marked changed that differ from what the record holds (and from the default the form filled
// in). Empty when nothing is pending.
//
// Each document keeps what was last read of it alone (FormHeader::pendingEditsMemo) with the
// counts of the writes made to it then: its texts' writes (FormFieldTexts::writes, a control's
// keystrokes among them), the value edits it noted, and which change, record and field lists it
// held. A document none of them moved for is not read again, so asking after a save of 10,000
// edited lines, and asking again at Back, reads only the documents written to since; the others
// cost a look at their counts. Used on the window's thread, as the documents are.
namespace FormPendingEdits {

[[nodiscard]] Value of(const FormHeader &document);

// What was pending in one document tree at a moment (loaded, saved), and whether it is still so.
// One per screen; a document marked by another screen since is taken as changed (it asks first
// rather than lose an edit).
class Baseline {
public:
    Baseline();
    // What is pending now is what the user has kept: nothing to ask about until it changes.
    void mark(const FormHeader &document);
    // Whether anything is pending, and it differs from what was pending at the last mark.
    [[nodiscard]] bool differs(const FormHeader &document) const;

private:
    quint64 m_id;
    quint64 m_generation = 0;
    std::size_t m_pendingWhenMarked = 0; // documents holding edits at the mark
};

} // namespace FormPendingEdits
