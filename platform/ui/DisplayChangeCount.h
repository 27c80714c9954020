#pragma once

// Moves QDisplayChangeCount() on: for changes to a tree that no property change records.
void QNoteDisplayChange();
