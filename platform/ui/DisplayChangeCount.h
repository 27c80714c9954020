#ifndef QUAVELLE_UI_DISPLAYCHANGECOUNT_H
#define QUAVELLE_UI_DISPLAYCHANGECOUNT_H

// Moves QDisplayChangeCount() on: for changes to a tree that no property change records.
void QNoteDisplayChange();

#endif
