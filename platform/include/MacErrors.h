#pragma once

/* The Component Manager's statuses that the component calls answer, with their documented
   values. */

enum {
    /* The instance handle names no open instance: it was disposed of, or never made. */
    badComponentInstance = (int)0x80008001,
    /* The instance does not implement the selector called. */
    badComponentSelector = (int)0x80008002
};
