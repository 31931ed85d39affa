#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// Counts the rows of a JSON page as its bytes arrive, so a page past its record budget is refused
// at the row that passes it, before the rest comes in and before anything of it is parsed.
// Rows are the members of the lists near the top of a page, where every paging style keeps them
// ("value", "records", "result", "items", "d"."results", or the page itself): a list at most
// three containers deep. Lists inside a row (a record's links, a line's tags) are not counted.
// A reply that does not start as JSON (XML, text) is not counted at all; the byte budget holds it.
class RowTally {
public:
    explicit RowTally(qint64 most) : m_most(most) {}

    // Takes the next bytes of the reply. False once a list holds more than `most` members; from
    // then on nothing more is taken.
    bool take(QByteArrayView bytes);
    [[nodiscard]] bool over() const { return m_over; }
    // The bytes taken up to and including the one that passed the budget (all of them otherwise).
    [[nodiscard]] qint64 taken() const { return m_taken; }

private:
    static constexpr std::size_t kRowsDepth = 3;
    struct Open {
        bool list = false;
        bool awaitsMember = false;
        qint64 members = 0;
    };

    qint64 m_most;
    qint64 m_taken = 0;
    bool m_over = false;
    bool m_started = false;
    bool m_notJson = false;
    bool m_inString = false;
    bool m_escaped = false;
    std::vector<Open> m_open;  // the containers open down to kRowsDepth
    qint64 m_deeper = 0;       // containers open below them, only counted to find their end
};
