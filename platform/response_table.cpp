/*
 * Looks a message number up along a chain of tables, nearest first, so a derived class's row hides
 * its base's for that number.
 */
#include "platform/response_table.h"

#include <utility>

TResponseTable::TResponseTable(const TResponseTable* base, std::vector<Row> rows)
    : base_(base), rows_(std::move(rows)) {}

const TResponseTable::Row* TResponseTable::Find(unsigned message) const {
    for (const TResponseTable* table = this; table != nullptr; table = table->base_)
        for (const Row& row : table->rows_)
            if (row.Message == message)
                return &row;
    return nullptr;
}
