#pragma once

#include "core/foundation/value.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>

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
    ~Baseline();
    Baseline(const Baseline &) = delete;
    Baseline &operator=(const Baseline &) = delete;
    // What is pending now is what the user has kept: nothing to ask about until it changes. The
    // documents written to since they were last read are read over the next turns of the event
    // loop (a save of 10,000 edited lines read them all as its page was shown: 70-80 ms), and
    // whatever is left when the question comes first is read then.
    void mark(const FormHeader &document);
    // Whether anything is pending, and it differs from what was pending at the last mark.
    [[nodiscard]] bool differs(const FormHeader &document) const;

    struct Unread;

private:
    std::shared_ptr<Unread> m_unread;
};

} // namespace FormPendingEdits
