// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;
class QWidget;

// Asks "Voulez-vous vraiment quitter l'application ?"; true only for "OK".
// "Annuler", Escape and the box's own close button all answer no.
bool confirmQuit(QWidget* parent);

// What to do with unsaved changes before they would be lost.
enum class UnsavedChanges { Save, Discard, Cancel };

// Asks whether the sequence's changes are to be saved first, the informative text saying before
// what: "Enregistrer", "Ne pas enregistrer" or "Annuler" (Escape and the box's own close button
// answer "Annuler").
UnsavedChanges askAboutUnsavedChanges(QWidget* parent, const QString& beforeWhat);

// Asks before a save replaces a file that exists: true for "Remplacer". `fileName` is shown
// without its folder.
bool confirmReplace(QWidget* parent, const QString& fileName);

// Asks whether to send `question`'s value before a new profile's rules apply over outputs that
// break them: true for "Envoyer" (the default), false for "Ne rien envoyer" (and Escape).
bool askToEndBreaches(QWidget* parent, const QString& question);
