#pragma once
// Marks a function a deliverable library exports by its undecorated name.
// Libraries are built with hidden visibility, so only these are seen from outside.
#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))
