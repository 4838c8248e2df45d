/*
 * Defines the lcBoard logging category that the board code logs through.
 */
#include "board/BoardLogging.h"

Q_LOGGING_CATEGORY(lcBoard, "quorvin.board")
