// The translucent draw queue, flushed after the opaque world and the shadows.
#pragma once

void FlushTranslucentQueue();
