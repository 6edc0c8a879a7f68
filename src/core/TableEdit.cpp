// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TableEdit.h"

// Gathers splices in the order they were made and derives the edit that undoes them.
void TableEdit::add(const TableEdit& later) {
    splices_.insert(splices_.end(), later.splices_.begin(), later.splices_.end());
}

TableEdit TableEdit::reversed() const {
    TableEdit back;
    back.splices_.reserve(splices_.size());
    // A later splice's row counts on the earlier ones being in place, so they are undone from the
    // last.
    for (auto splice = splices_.rbegin(); splice != splices_.rend(); ++splice)
        back.splices_.push_back({splice->row, splice->inserted, splice->removed});
    return back;
}
