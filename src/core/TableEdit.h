// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QtGlobal>

#include <vector>

// One change of the step table's steps: at step `row`, the steps `removed` gave way to the steps
// `inserted`. Painting replaces a step by itself changed; adding, inserting, deleting, pasting and
// loading move the steps after it. Holding both sides makes every change one that can be taken
// back exactly.
struct StepSplice {
    qint32 row = 1;
    std::vector<StepTable::Step> removed;
    std::vector<StepTable::Step> inserted;

    bool operator==(const StepSplice&) const = default;
};

// What one edit of the table did, as the splices it made in order. An empty edit changed nothing.
class TableEdit {
public:
    TableEdit() = default;
    explicit TableEdit(StepSplice splice) { add(std::move(splice)); }

    bool isEmpty() const { return splices_.empty(); }
    const std::vector<StepSplice>& splices() const { return splices_; }

    // Adds a splice made after the ones already held.
    void add(StepSplice splice) { splices_.push_back(std::move(splice)); }
    // Adds the splices of a later edit (the cells of one drag stroke, say).
    void add(const TableEdit& later);
    // The edit that takes this one back: each splice turned round, the last one first.
    TableEdit reversed() const;

    bool operator==(const TableEdit&) const = default;

private:
    std::vector<StepSplice> splices_;
};
