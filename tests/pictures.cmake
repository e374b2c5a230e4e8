# The pictures of the image decoders' tests, made here by the tools people make them with (never
# committed), each with a reference decoding beside it (NAME.rgb: 8-bit red, green, blue, top row
# first): ImageMagick's for the BMPs, and for the JPEGs the JPEG tools' own with the colour planes
# repeated rather than smoothed, as the system's decoders do. One smooth picture for all, of a
# size that is no multiple of any block.
set(FOYER_TEST_PICTURES ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(picture_dir ${FOYER_TEST_PICTURES})
set(picture_drawing -size 52x30 gradient:orange-navy)
set(picture_outputs)

# foyer_test_picture(NAME EXTENSION COMMAND...): COMMAND writes the picture to @OUT@.
function(foyer_test_picture name extension)
  set(out ${picture_dir}/${name}.${extension})
  string(REPLACE "@OUT@" "${out}" command "${ARGN}")
  if(extension STREQUAL "jpg")
    set(reference COMMAND djpeg -nosmooth -dct int -outfile ${picture_dir}/${name}.pnm ${out}
        COMMAND convert ${picture_dir}/${name}.pnm -depth 8 RGB:${picture_dir}/${name}.rgb)
  else()
    set(reference COMMAND convert ${out} -depth 8 RGB:${picture_dir}/${name}.rgb)
  endif()
  add_custom_command(
      OUTPUT ${out} ${picture_dir}/${name}.rgb
      COMMAND ${CMAKE_COMMAND} -E make_directory ${picture_dir}
      COMMAND ${command}
      ${reference}
      DEPENDS ${picture_dir}/source.ppm
      VERBATIM)
  set(picture_outputs ${picture_outputs} ${out} PARENT_SCOPE)
endfunction()

add_custom_command(
    OUTPUT ${picture_dir}/source.ppm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${picture_dir}
    COMMAND convert ${picture_drawing} PPM:${picture_dir}/source.ppm
    VERBATIM)
set(source ${picture_dir}/source.ppm)

# BMPs: ImageMagick's defaults (headers of 108 or 124 bytes; run-length coding up to 256 colours,
# colour masks at 16 and 32 bits) and its plain 40-byte kind.
foyer_test_picture(bmp1 bmp convert ${source} -monochrome -compress None BMP3:@OUT@)
foyer_test_picture(bmp1_default bmp convert ${source} -monochrome BMP:@OUT@)
foyer_test_picture(bmp4 bmp convert ${source} -colors 16 -type Palette -compress None BMP3:@OUT@)
foyer_test_picture(bmp8 bmp convert ${source} -colors 200 -type Palette -compress None BMP3:@OUT@)
foyer_test_picture(bmp8_default bmp convert ${source} -colors 200 -type Palette BMP:@OUT@)
foyer_test_picture(bmp16_default bmp convert ${source} -define bmp:subtype=RGB565 BMP:@OUT@)
foyer_test_picture(bmp24 bmp convert ${source} -type TrueColor -compress None BMP3:@OUT@)
foyer_test_picture(bmp32 bmp convert ${source} -type TrueColorAlpha -define bmp3:alpha=true
                   -compress None BMP3:@OUT@)
foyer_test_picture(bmp32_default bmp convert ${source} -type TrueColorAlpha BMP:@OUT@)
# JPEGs of every common chroma sampling, grey ones of both tools, restart intervals that end
# inside a row, and a progressive one.
foyer_test_picture(jpeg444 jpg cjpeg -sample 1x1 -quality 92 -outfile @OUT@ ${source})
foyer_test_picture(jpeg422 jpg cjpeg -sample 2x1 -quality 92 -outfile @OUT@ ${source})
foyer_test_picture(jpeg440 jpg cjpeg -sample 1x2 -quality 92 -outfile @OUT@ ${source})
foyer_test_picture(jpeg420 jpg cjpeg -sample 2x2 -quality 92 -outfile @OUT@ ${source})
foyer_test_picture(jpeg411 jpg cjpeg -sample 4x1 -quality 92 -outfile @OUT@ ${source})
foyer_test_picture(jpeg_grey jpg cjpeg -grayscale -quality 92 -outfile @OUT@ ${source})
foyer_test_picture(jpeg_grey_magick jpg convert ${source} -colorspace Gray JPEG:@OUT@)
foyer_test_picture(jpeg_magick jpg convert ${source} -quality 92 JPEG:@OUT@)
foyer_test_picture(jpeg_restart jpg cjpeg -restart 3B -quality 92 -outfile @OUT@ ${source})
foyer_test_picture(jpeg_progressive jpg cjpeg -progressive -quality 92 -outfile @OUT@ ${source})
add_custom_target(foyer_test_pictures DEPENDS ${picture_outputs})
