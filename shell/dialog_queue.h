// The dialog queue: lines shown one after another in the speech box and the log.
#pragma once

void DialogQueue_Update();
