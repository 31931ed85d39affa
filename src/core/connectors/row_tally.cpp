/*
 * Walks a JSON reply byte by byte and counts list members without building a tree. The scan state
 * outlives each call, so take() accepts chunks cut anywhere, even between a backslash and the sign
 * it escapes. With a budget of 2, "[1,2,3]" is refused at the 3, its sixth byte.
 */
#include "core/connectors/row_tally.h"

bool RowTally::take(QByteArrayView bytes)
{
    if (m_over)
        return false;
    for (const char c : bytes) {
        if (m_notJson)
            return true;
        ++m_taken;
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (!m_started) {
            m_started = true;
            if (c != '{' && c != '[') {
                m_notJson = true;
                return true;
            }
        }
        // A list's member starts at the first sign after its "[" or a ",".
        if (m_deeper == 0 && !m_open.empty() && m_open.back().awaitsMember && c != ']') {
            Open &list = m_open.back();
            list.awaitsMember = false;
            if (++list.members > m_most) {
                m_over = true;
                return false;
            }
        }
        // An opening bracket was already counted above as a member of its parent list, before it
        // becomes the innermost container here.
        switch (c) {
        case '"':
            m_inString = true;
            break;
        case '{':
        case '[':
            // With three containers open, further ones only raise m_deeper, so their commas start
            // no members.
            if (m_deeper > 0 || m_open.size() >= kRowsDepth)
                ++m_deeper;
            else
                m_open.push_back({c == '[', c == '[', 0});
            break;
        case '}':
        case ']':
            if (m_deeper > 0)
                --m_deeper;
            else if (!m_open.empty())
                m_open.pop_back();
            break;
        case ',':
            if (m_deeper == 0 && !m_open.empty() && m_open.back().list)
                m_open.back().awaitsMember = true;
            break;
        default:
            break;
        }
    }
    return true;
}
