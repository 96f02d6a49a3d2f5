// Fills the drawing slots of the operation table; the device slots (0-7, 9, 10 and
// 58) are filled beside the record.
#include "renderer/device/draw_ops.h"

#include "renderer/draw/copies.h"
#include "renderer/draw/fog.h"
#include "renderer/draw/primitives.h"
#include "renderer/draw/ring.h"
#include "renderer/draw/sprites.h"
#include "renderer/draw/targets.h"
#include "renderer/draw/terrain.h"
#include "renderer/draw/text.h"

// Connects the table that callers draw through to the functions that do the work, one pointer per
// slot. ZRDraw_Init calls it on the static record and then fills the device slots separately, so
// the table is complete only after both steps. The record has static storage and starts zeroed,
// which means a drawing slot without an assignment here stays null. Assignments are independent,
// so their order does not matter, but each function's signature must match its slot.
void draw_ops_fill(DRAW_OPERATIONS* op) {
  op->scroll_screen = scroll_screen;
  op->measure_text = measure_text;
  op->draw_text_back = draw_text_back;
  op->draw_text = draw_text;
  op->draw_rhomb_back = draw_rhomb_back;
  op->blend_rhomb = blend_rhomb;
  op->blit_sprite_blend_back_fixed1 = blit_sprite_blend_back_fixed1;
  op->blit_sprite_blend_back_fixed2 = blit_sprite_blend_back_fixed2;
  op->blit_object_blend_back_fixed0 = blit_object_blend_back_fixed0;
  op->blit_object_back = blit_object_back;
  op->blit_object_blend_back = blit_object_blend_back;
  op->blit_sprite_blend_back = blit_sprite_blend_back;
  op->blit_shadow_back = blit_shadow_back;
  op->restore_from_back = restore_from_back;
  op->put_pixel_back = put_pixel_back;
  op->shade_rhomb = shade_rhomb;
  op->mask_rhomb = mask_rhomb;
  op->apply_fog = apply_fog;
  op->blit_sprite = blit_sprite;
  op->blit_sprite_direct = blit_sprite_direct;
  op->blit_sprite_blend = blit_sprite_blend;
  op->blit_sprite_depth = blit_sprite_depth;
  op->blit_sprite_blend_depth = blit_sprite_blend_depth;
  op->blit_sprite_blend_depth_checker = blit_sprite_blend_depth_checker;
  op->blit_sprite_alpha_depth = blit_sprite_alpha_depth;
  op->blit_shadow = blit_shadow;
  op->blit_sprite_add_depth = blit_sprite_add_depth;
  op->blit_light_depth = blit_light_depth;
  op->blit_sprite_faded = blit_sprite_faded;
  op->put_pixel = put_pixel;
  op->fill_rect = fill_rect;
  op->draw_rect = draw_rect;
  op->draw_hline = draw_hline;
  op->draw_vline = draw_vline;
  op->blend_rect = blend_rect;
  op->draw_rect_signed = draw_rect_signed;
  op->draw_circle = draw_circle;
  op->present_fogged = present_fogged;
  // Like present_image, this takes the primary's lock itself when no outer scope holds it, so
  // callers need not lock first.
  op->present_rect = present_rect;
  // Both fog slots share one function, so a change to apply_fog affects callers of either slot.
  op->apply_fog_again = apply_fog;
  op->grab_rect = grab_rect;
  op->clear_depth_flag = clear_depth_flag;
  op->reset_depth = reset_depth;
  op->present_image = present_image;
  op->copy_image_rect = copy_image_rect;
  op->blit_sprite_to = blit_sprite_to;
  op->blit_sprite_faded_to = blit_sprite_faded_to;
  op->blit_sprite_mask_to = blit_sprite_mask_to;
}
