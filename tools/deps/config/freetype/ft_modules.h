/* The FreeType modules inside Foyer: TrueType outlines, the SFNT tables under them, and the
   anti-aliasing rasteriser. Nothing else is registered, so no other font format is parsed. */
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
