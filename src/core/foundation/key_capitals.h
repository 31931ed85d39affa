#pragma once

#include "core/foundation/value.h"

#include <optional>

namespace value {

// While it lives, tells the member cursors of one object whether its keys hold an ASCII capital
// (MemberCursor::anyKeyHasCapital): a reader that hands many rows with the same keys to record
// readers (Statement::eachRow) tests the keys once instead of once per row. Scopes nest, on the
// thread that made them; the innermost one for an object counts.
class KnownKeyCapitals {
public:
    KnownKeyCapitals(const Value &object, bool anyCapital);
    ~KnownKeyCapitals();
    KnownKeyCapitals(const KnownKeyCapitals &) = delete;
    KnownKeyCapitals &operator=(const KnownKeyCapitals &) = delete;

    // What a live scope says of these members, if one does.
    [[nodiscard]] static std::optional<bool> of(const Value::object_t *members);

private:
    const Value::object_t *m_members;
    bool m_anyCapital;
    const KnownKeyCapitals *m_outer;
};

} // namespace value
