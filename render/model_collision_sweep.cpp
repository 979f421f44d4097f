// Resolving contacts: the push-out of a mover from the contact boxes of a model query, and
// the push-apart of two creatures by their radii.
#include <cmath>

#include "objects/gobj.h"
#include "render/model_collision.h"

namespace {

// Turns overlaps into position changes: one function moves a mover's centre out of contact boxes
// that a model query has filled, the other parts two upright bodies by radius and half height. The
// first tries the four sides, then the contacts below the step level, then those overhead, and
// makes at most one move per call. It bars the axis it used in the caller's flags, so repeated
// calls with the same flags work through the remaining directions. Both write straight into the
// centre, so a box built from the old centre no longer matches.
constexpr float kPushRadiusScale = 0.7f;  // creatures overlap inside 0.7 x their summed radii
constexpr float kLiftScale = 1.007f;      // a lift clears the other body's top by a little

float AreaXZ(const ModelCollBox& b) { return (b.max[0] - b.min[0]) * (b.max[2] - b.min[2]); }

bool ContainsXZ(const ModelCollBox& outer, const ModelCollBox& inner) {
    return outer.min[0] <= inner.min[0] && inner.max[0] <= outer.max[0] && outer.min[2] <= inner.min[2] &&
           inner.max[2] <= outer.max[2];
}

struct Side {
    int box;
    int flag;
    float penetration;
    float push;  // the move's component into the contact
};

}  // namespace

int ModelColl_SweepCreature(GOBJ* mover, const ModelCollBox* mb, ModelCollContacts* c, const float* move, int* flags) {
    // A side box that holds a smaller box makes the smaller one redundant.
    for (int j = 0; j < 4; ++j) {
        if (ModelColl_BoxIsEmpty(&c->box[j])) continue;
        for (int k = 0; k < 5; ++k) {
            if (k == j || ModelColl_BoxIsEmpty(&c->box[k]) || !ContainsXZ(c->box[j], c->box[k])) continue;
            // The strict test keeps both boxes when footprints are equal. Box 4 can be dropped
            // here too, so low contacts inside a side box's footprint cause no lift.
            if (AreaXZ(c->box[k]) < AreaXZ(c->box[j])) ModelColl_ClearBox(&c->box[k]);
        }
    }

    Side sides[4];
    int count = 0;
    auto consider = [&](int box, int flag, float pen, float push) {
        // Overlaps of 1 unit or less are tolerated; the negated comparison also turns away NaN.
        if (ModelColl_BoxIsEmpty(&c->box[box]) || (*flags & flag) || !(pen > 1.0f)) return;
        sides[count++] = {box, flag, pen, push};
    };
    consider(0, MODELCOLL_NO_ZDOWN, mb->max[2] - c->box[0].min[2], move[2]);
    consider(1, MODELCOLL_NO_ZUP, c->box[1].max[2] - mb->min[2], -move[2]);
    consider(2, MODELCOLL_NO_XDOWN, mb->max[0] - c->box[2].min[0], move[0]);
    consider(3, MODELCOLL_NO_XUP, c->box[3].max[0] - mb->min[0], -move[0]);

    if (count > 0) {
        // The side the move ran into least, else the shallowest.
        const Side* pick = nullptr;
        // A positive push means the move headed into that side; on a tie the earlier box wins.
        for (int i = 0; i < count; ++i)
            if (sides[i].push > 0 && (!pick || sides[i].push < pick->push)) pick = &sides[i];
        if (!pick)
            for (int i = 0; i < count; ++i)
                if (!pick || sides[i].penetration < pick->penetration) pick = &sides[i];
        float pen = pick->penetration;
        // With mover max z 10, box 0 min z 4 and a z move of 2, the overlap is 6 but the push caps
        // it, so the centre goes back 2 + 1 = 3.
        if (pick->push > 0 && pick->push < pen) pen = pick->push;
        float out = pen + 1.0f;
        switch (pick->box) {
            case 0:
                mover->centre[2] -= out;
                break;
            case 1:
                mover->centre[2] += out;
                break;
            case 2:
                mover->centre[0] -= out;
                break;
            default:
                mover->centre[0] += out;
                break;
        }
        *flags |= pick->box < 2 ? (MODELCOLL_NO_ZDOWN | MODELCOLL_NO_ZUP) : (MODELCOLL_NO_XDOWN | MODELCOLL_NO_XUP);
        return 1;
    }
    if (!ModelColl_BoxIsEmpty(&c->box[4])) {
        *flags |= MODELCOLL_ON_TOP;
        // The contact is reported through the flags even when lifting is barred.
        if (*flags & MODELCOLL_NO_LIFT) return -1;
        *flags |= MODELCOLL_NO_LIFT | MODELCOLL_NO_DROP;
        // A contact top at 12 over a mover bottom at 10 lifts by 3, leaving a gap of 1.
        float lift = c->box[4].max[1] - mb->min[1] + 1.0f;
        if (!(lift > 0)) return -1;
        mover->centre[1] += lift;
        return 1;
    }
    if (!ModelColl_BoxIsEmpty(&c->box[5])) {
        *flags |= MODELCOLL_UNDER;
        if (*flags & MODELCOLL_NO_DROP) return -1;
        *flags |= MODELCOLL_NO_LIFT | MODELCOLL_NO_DROP;
        float drop = mb->max[1] - c->box[5].min[1] + 1.0f;
        if (!(drop > 0)) return -1;
        mover->centre[1] -= drop;
        return 1;
    }
    return -1;
}

int ModelColl_PushCreatures(GOBJ* a, GOBJ* b, float* target, int mode) {
    float reach = kPushRadiusScale * (a->radius + b->radius);
    float dx = b->centre[0] - a->centre[0];
    float dz = b->centre[2] - a->centre[2];
    // Gives coincident centres a direction to part in and keeps the distance above zero.
    if (dx == 0) dx = 1;
    if (dz == 0) dz = 1;
    float distSq = dx * dx + dz * dz;
    if (distSq >= reach * reach) return 0;
    float aBottom = a->centre[1] - a->halfHeight, aTop = a->centre[1] + a->halfHeight;
    float bBottom = b->centre[1] - b->halfHeight, bTop = b->centre[1] + b->halfHeight;
    if (aTop <= bBottom || bTop <= aBottom) return 0;

    float dist = std::sqrt(distSq);
    float pen = reach - dist;
    float over = bTop - aBottom;
    float push[3] = {0, 0, 0};
    auto lift = [&] {
        if (!(mode & MODELCOLL_NO_LIFT)) push[1] = over * kLiftScale;
    };
    // When b's top is nearer than the way out sideways, a is raised instead; if lifting is barred
    // the push stays zero, yet the result is still 1.
    if (pen > over) {
        lift();
    } else if (mode & 0x0F) {
        float r = reach + 1.0f;
        if (!(mode & (MODELCOLL_NO_ZDOWN | MODELCOLL_NO_ZUP))) {
            // Solves for the z gap that puts the centres r apart with dx unchanged: r 8, dx 3, dz
            // 4 keep 7.42, so a moves -3.42. The root is real because dx is below reach here.
            float keep = std::sqrt(r * r - dx * dx);
            push[2] = dz >= 0 ? dz - keep : dz + keep;
        } else if (!(mode & (MODELCOLL_NO_XDOWN | MODELCOLL_NO_XUP))) {
            float keep = std::sqrt(r * r - dz * dz);
            push[0] = dx >= 0 ? dx - keep : dx + keep;
        } else {
            lift();
        }
    } else {
        // Radii 5 and 5 reach 7; offsets 3 and 4 give distance 5, overlap 2 and t 0.6, so a moves
        // 3 units and ends 8 away.
        float t = (pen + 1.0f) / (dist != 0 ? dist : 1.0f);
        push[0] = -dx * t;
        push[2] = -dz * t;
    }
    for (int k = 0; k < 3; ++k) {
        // A push against the motion first uses that motion up: motion 2 with push -5 shifts target
        // by -3, while push -1 leaves target alone.
        float motion = a->centre[k] - target[k];
        a->centre[k] += push[k];
        float share = push[k];
        if ((motion > 0 && push[k] < 0) || (motion < 0 && push[k] > 0))
            share = std::fabs(push[k]) > std::fabs(motion) ? push[k] + motion : 0.0f;
        target[k] += share;
    }
    return 1;
}
