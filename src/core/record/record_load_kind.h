#pragma once

// What a record is loaded for. The record road reads and decodes the same way for every screen
// event; it only needs to know whether the values become a new record, a copy keeping what may
// be copied, or a copy to a new record.
enum class RecordLoadKind {
    read,
    create,
    copy,
    copyToNew,
};
