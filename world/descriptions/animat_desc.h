// What the animation descriptions give the collections.
#pragma once

class DESC;

// Requests the frames of every file of the animation description.
void load_animat_frames(DESC* animation);
